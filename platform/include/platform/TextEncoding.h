// Text of files: UTF-8 inside the programs; lines of files that are not valid UTF-8 are Windows-1252.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

bool IsValidUtf8(std::string_view bytes);

// A file's bytes as UTF-8. A byte-order mark at the start is dropped; then each line that is valid
// UTF-8 stays as it is and any other line is decoded as Windows-1252. Line ends are kept.
std::string DecodeText(std::string_view bytes);
std::string DecodeText(std::string&& bytes);

// The lines of a text: CR LF, a lone LF and a lone CR each end a line; a line end after the last
// line adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);
// The same lines as views into `text`.
std::vector<std::string_view> SplitLineViews(std::string_view text);

// The first `count` characters (code points) of UTF-8 text.
std::string_view Utf8Prefix(std::string_view text, std::size_t count);

} // namespace platform
