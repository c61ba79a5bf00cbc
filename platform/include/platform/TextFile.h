// A text file read whole, decoded to UTF-8 and split into lines, read from disk only once while it
// stays unchanged.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TTextFile {
public:
    // The file's text (see DecodeText) and lines (see SplitLines). While anyone still holds the
    // file read last, it is given out again as long as its size, time and identity on disk are
    // unchanged, so that the many lookups in one large file read it once as long as the reader
    // holds it; a file changed in the last two seconds is read every time. Nothing holds a file
    // for later: a large text is let go as soon as it is no longer used. Raises EFOpenError when
    // the file cannot be read.
    static std::shared_ptr<const TTextFile> Load(const std::string& fileName);

    const std::string& Text() const { return FText; }
    // Views into Text().
    const std::vector<std::string_view>& Lines() const { return FLines; }

    explicit TTextFile(std::string text);

private:
    std::string FText;
    std::vector<std::string_view> FLines;
};

} // namespace platform
