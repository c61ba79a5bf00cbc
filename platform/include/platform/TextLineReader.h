// A text file read one line at a time, so that a file of any size is read in little room.
#pragma once

#include "platform/Stream.h"
#include "platform/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TTextLineReader {
public:
    // The longest line handed out, in bytes of the file: the rest of a longer line is passed over.
    static constexpr std::size_t kMaxLineBytes = std::size_t(1) << 20;

    // Opens the file without waiting (see TFileStream): raises EFOpenError when it cannot be read
    // or is no regular file.
    explicit TTextLineReader(const std::string& fileName);

    // The next line as UTF-8, valid until the next call; false after the last line. The text is
    // decoded as DecodeText decodes it (a byte-order mark chooses UTF-8 or UTF-16; without one
    // each line is UTF-8 when valid, else Windows-1252). CR LF, a lone LF and a lone CR end a
    // line, a line end after the last line adds no empty line, and a NUL ends the text.
    bool Next(std::string_view& line);
    // Passes over up to `most` empty lines, as many calls of Next would, and returns how many
    // there were; stops before the first line that holds something. A file of millions of line
    // ends is passed over a block at a time, not a line at a time.
    std::size_t SkipEmptyLines(std::size_t most = SIZE_MAX);
    // Starts again at the first line.
    void Rewind();

private:
    bool Fill();
    std::string_view Decoded(std::string_view raw);

    TFileStream FFile;
    TByteOrderMark FMark = TByteOrderMark::None;
    std::size_t FUnit = 1; // bytes per code unit: 2 for UTF-16
    std::vector<char> FBuffer;
    std::size_t FBegin = 0, FEnd = 0; // the unread bytes are FBuffer[FBegin, FEnd)
    bool FAtEnd = false;              // the file, or a NUL, has ended the text
    bool FSkipLineFeed = false;       // the last line ended with CR: an LF right after belongs to it
    std::string FRaw;                 // a line that crosses the buffer's end, or is cut
    std::string FLine;                // the decoded line, when it differs from its bytes
};

} // namespace platform
