// Handles are parsed strictly: a stray character means no usable window, never a different one.
#include "saver/WindowHandleText.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace saver {

// Strips spaces and tabs from both ends and reads base 16 after a 0x or 0X prefix; " 0x1F " gives
// 31, while "12ab" is refused because from_chars must consume every character.
std::optional<TWindowHandle> ParseWindowHandle(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    int base = 10;
    // The size check above 2 leaves a bare "0x" in base 10, where from_chars stops at the x and
    // the text is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Zero and values wider than 32 bits are no handle.
    if (value == 0 || value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return value;
}

std::optional<TWindowHandle> PreviewParentOf(std::string_view commandLine) {
    // Skips the two switch characters, or the whole of a shorter line: "/p 1234" leaves " 1234",
    // which the trim makes 1234.
    return ParseWindowHandle(commandLine.substr(std::min<std::size_t>(2, commandLine.size())));
}

std::optional<TWindowHandle> PasswordParentOf(std::string_view commandLine) {
    // Skips three characters, so "/a 1234" leaves "1234".
    return ParseWindowHandle(commandLine.substr(std::min<std::size_t>(3, commandLine.size())));
}

} // namespace saver
