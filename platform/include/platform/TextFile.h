// A small text file (a settings file) read whole, decoded to UTF-8 and split into lines, and read
// from disk again only when it changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TTextFile {
public:
    // The most a file read whole may hold: a settings file of a few kilobytes grows to this only by
    // accident or on purpose, and either way it is not read.
    static constexpr std::int64_t kMaxBytes = std::int64_t(1) << 20;

    // The file's text (see DecodeText) and lines (see SplitLines). The last few files read are
    // kept and given out again while the file on disk is the same (identity, size and time to the
    // nanosecond); a file changed so recently that its time cannot tell two versions apart is
    // also compared by content, which costs a read but no new parse. Never waits on a FIFO or a
    // device. Raises EFOpenError when the file cannot be read, is no regular file or is larger
    // than kMaxBytes.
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
