// Text of files: UTF-8 inside the programs; lines of files that are not valid UTF-8 are Windows-1252.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

bool IsValidUtf8(std::string_view bytes);

// A file's bytes as UTF-8. A file that starts with a UTF-16 byte-order mark (little or big endian,
// as editors save "Unicode" text) is UTF-16. Otherwise a UTF-8 byte-order mark at the start is
// dropped, each line that is valid UTF-8 stays as it is and any other line is decoded as
// Windows-1252. Line ends are kept.
std::string DecodeText(std::string_view bytes);
std::string DecodeText(std::string&& bytes);

// One line's bytes (no byte-order mark) as UTF-8: as they are when valid UTF-8, else Windows-1252.
std::string DecodeLine(std::string_view bytes);
// UTF-16 code units (no byte-order mark) as UTF-8; a lone surrogate becomes U+FFFD and an odd
// last byte is dropped.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian);

// The text encodings a byte-order mark announces.
enum class TByteOrderMark { None, Utf8, Utf16LittleEndian, Utf16BigEndian };
// The mark at the start of `bytes`, and its length through `length`.
TByteOrderMark ByteOrderMarkOf(std::string_view bytes, std::size_t& length);

// The lines of a text: CR LF, a lone LF and a lone CR each end a line; a line end after the last
// line adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);
// The same lines as views into `text`.
std::vector<std::string_view> SplitLineViews(std::string_view text);

// The first `count` characters (code points) of UTF-8 text.
std::string_view Utf8Prefix(std::string_view text, std::size_t count);

} // namespace platform
