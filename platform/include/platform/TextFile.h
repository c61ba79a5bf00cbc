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
    // The file's text (see DecodeText) and lines (see SplitLines). A text that anyone still holds
    // is given out again while the file's size, time and identity on disk are unchanged, so that
    // the many lookups in one large file read it once; a file changed in the last two seconds is
    // read every time. Nothing holds a text for later: a large file is let go as soon as no one
    // uses it. Raises EFOpenError when the file cannot be read.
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
