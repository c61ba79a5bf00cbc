// Decoding UTF-8 text for layout, where a byte that starts no well-formed sequence is U+FFFD.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The code point of the multi-byte sequence at s[i], moving i past it; a byte that starts no
// well-formed sequence stands for U+FFFD on its own.
[[gnu::noinline]] inline char32_t DecodeSequence(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    bool ok = extra > 0 && i + std::size_t(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(s[i + std::size_t(k)]);
        ok = (next & 0xC0) == 0x80;
        c = c << 6 | (next & 0x3F);
    }
    if (!ok) {
        ++i;
        return U'\uFFFD';
    }
    i += std::size_t(extra) + 1;
    return c;
}

// The code point at s[i], moving i past it.
inline char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    return DecodeSequence(s, i);
}

} // namespace platform
