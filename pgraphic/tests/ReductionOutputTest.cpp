// Pins the exact output of scaled copies, palette building and dithering with hashes of the
// results, so that faster inner loops cannot change a single byte of any picture they make.
#include "pgraphic/OptimizedPalette.h"
#include "pgraphic/PixelGraphic.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>

namespace pg {
namespace {

using TPicture = std::unique_ptr<TPixelGraphic>;

// FNV-1a over the size, format, palette and raster: everything a saved file is made from.
std::string HashOf(const TPixelGraphic& image) {
    // Starts from the 64-bit FNV offset basis; each byte is XORed in and then multiplied by the
    // FNV prime, so the same bytes in another order give another hash.
    std::uint64_t h = 14695981039346656037ull;
    auto add = [&](std::uint32_t v) {
        // Feeds a 32-bit value as four bytes, lowest first, so the hash does not depend on the
        // host's byte order: 0x00FF0102 goes in as 02, 01, FF, 00.
        for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
    };
    add(std::uint32_t(image.Width()));
    add(std::uint32_t(image.Height()));
    // The pixel format is hashed too, so a result with equal bytes but another format still fails.
    add(std::uint32_t(image.PixelFormat()));
    for (std::int32_t i = 0; i < image.PaletteCount(); ++i) add(image.GetPaletteEntry(i));
    // Every byte Bits() holds up to ImageSize() is fed in directly, one at a time.
    for (std::int32_t i = 0; i < image.ImageSize(); ++i) h = (h ^ image.Bits()[i]) * 1099511628211ull;
    char text[17];
    // Sixteen zero-padded hex digits plus the terminating null fill the 17-byte buffer exactly,
    // matching the form of the cases' Hash strings.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// A picture made by fn(x, y, random) for every pixel.
TPicture Picture(int w, int h, const std::function<TRGB(int, int, std::mt19937&)>& fn) {
    auto g = std::make_unique<TPixelGraphic>();
    g->SetSize(w, h, pf24Bit);
    // A fixed seed and a row-by-row fill make every run draw the same numbers for the same pixels;
    // changing either changes every expected hash.
    std::mt19937 random(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g->SetPixelColor(x, y, fn(x, y, random));
    return g;
}

// Smooth gradients with a little grain, like a photograph.
TPicture Photo(int w, int h) {
    return Picture(w, h, [w, h](int x, int y, std::mt19937& random) {
        // random() % 17 - 8 lies in -8..8 and the sum is clamped to 0..255: a base of 3 with an
        // offset of -8 becomes 0.
        auto grain = [&](int v) { return std::uint8_t(std::clamp(v + int(random() % 17) - 8, 0, 255)); };
        // Red runs from 0 at the left edge to 255 at the right (x = 639 of 640 gives 639 * 255 /
        // 639 = 255), green from top to bottom and blue along the diagonal; w and h must both
        // exceed 1 or a division is by zero.
        return RGB(grain(x * 255 / (w - 1)), grain(y * 255 / (h - 1)), grain((x + y) * 255 / (w + h - 2)));
    });
}

TPicture Noise(int w, int h) {
    return Picture(w, h, [](int, int, std::mt19937& random) {
        // One draw per pixel: its three low bytes become red, green and blue and the top byte is
        // dropped.
        const auto v = std::uint32_t(random());
        return RGB(std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16));
    });
}

// A flat background with a few blocks of two colours, like a logo with its text and shadow.
TPicture Flat(int w, int h) {
    return Picture(w, h, [](int x, int y, std::mt19937&) {
        // Columns go in groups of nine: x = 10 lies in group 1 (a green block on rows 181 to 219),
        // x = 20 in group 2 (a black shadow two rows lower, 183 to 221), so the picture has just
        // three colours.
        const bool block = (x / 9) % 3 == 1 && y > 180 && y < 220;
        const bool shadow = (x / 9) % 3 == 2 && y > 182 && y < 222;
        return block ? RGB(0, 255, 0) : shadow ? RGB(0, 0, 0) : RGB(0, 128, 128);
    });
}

// An 8-bit picture with a palette of random colours.
TPicture Indexed(int w, int h) {
    auto g = std::make_unique<TPixelGraphic>();
    g->SetSize(w, h, pf8Bit);
    g->SetPaletteCount(256);
    std::mt19937 random(11);
    // A seed of 11 gives 256 fixed colours, masked to 24 bits.
    for (int i = 0; i < 256; ++i) g->SetPaletteEntry(i, std::uint32_t(random() & 0xFFFFFF));
    // Indices follow diagonal bands with a jitter of 0 to 3, wrapped to 0..255: x = 6, y = 10
    // gives 2 + 2 + jitter.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g->SetPixel(x, y, std::uint32_t((x / 3 + y / 5 + random() % 4) % 256));
    return g;
}

TPicture Scaled(const TPixelGraphic& source, int w, int h, TStretchMode mode) {
    auto g = std::make_unique<TPixelGraphic>();
    // The target's size and format are set before Copy, so the source is scaled into w x h by the
    // mode set next.
    g->SetSize(w, h, pf24Bit);
    g->SetStretchMode(mode);
    g->Copy(source);
    return g;
}

// The logo reduction: 256 colours with the system colours, then a dithered copy.
TPicture Reduced(const TPixelGraphic& source, bool dither = true) {
    auto g = std::make_unique<TPixelGraphic>();
    g->SetSize(source.Width(), source.Height(), pf8Bit);
    g->SetDither(dither);
    // The palette is built from the source before the count is set and before Copy, so the
    // dithered copy maps into those 256 entries.
    CreateOptimizedPalette(*g, source, 256, true);
    g->SetPaletteCount(256);
    g->Copy(source);
    return g;
}

// A scaled copy dithered straight into a predefined palette.
TPicture ToPalette(const TPixelGraphic& source, int w, int h, TPixelFormat format, TPaletteIdent ident) {
    auto g = std::make_unique<TPixelGraphic>();
    g->SetSize(w, h, format);
    // A predefined palette is chosen by ident, so no palette is built from the source; Copy then
    // scales and dithers into it.
    g->SetPaletteIdent(ident);
    g->SetStretchMode(smPrecise);
    g->SetDither(true);
    g->Copy(source);
    return g;
}

struct TCase {
    const char* Name;
    // Make builds a fresh picture on each call; Hash is the HashOf text expected of it.
    std::function<TPicture()> Make;
    const char* Hash;
};

TEST(ReductionOutput, EveryChainGivesTheBytesItAlwaysGave) {
    const TCase cases[] = {
        {"photo 640x400 halved", [] { return Scaled(*Photo(640, 400), 320, 400, smPrecise); },
         "a0dadc821c7aacfe"},
        {"photo 640x400 logo", [] { return Reduced(*Scaled(*Photo(640, 400), 320, 400, smPrecise)); },
         "7b3e1e6683abc5fc"},
        {"noise 640x400 logo", [] { return Reduced(*Scaled(*Noise(640, 400), 320, 400, smPrecise)); },
         "d64bbc6bff9b6e71"},
        {"flat 640x400 logo", [] { return Reduced(*Scaled(*Flat(640, 400), 320, 400, smPrecise)); },
         "5fa4a4493f855114"},
        {"photo 641x401 logo", [] { return Reduced(*Scaled(*Photo(641, 401), 320, 400, smPrecise)); },
         "c53f5908a49df015"},
        {"photo 1000x750 logo", [] { return Reduced(*Scaled(*Photo(1000, 750), 320, 400, smPrecise)); },
         "c5d1e9c3dc9c3b7a"},
        {"photo 1280x1200 to a third and a quarter",
         [] { return Reduced(*Scaled(*Photo(1280, 1200), 320, 400, smPrecise)); }, "e9c4cf5528c46ccc"},
        {"photo 1200x1600 to a quarter", [] { return Scaled(*Photo(1200, 1600), 300, 400, smPrecise); },
         "5d4d673782057cb9"},
        {"photo 200x150 enlarged", [] { return Scaled(*Photo(200, 150), 320, 400, smPrecise); },
         "d7acec048ceb4740"},
        {"indexed 640x400 halved", [] { return Scaled(*Indexed(640, 400), 320, 400, smPrecise); },
         "17c925ff80f8f866"},
        {"photo 641x401 medium", [] { return Scaled(*Photo(641, 401), 320, 400, smMedium); },
         "89374e411924d88a"},
        {"photo 1000x750 medium", [] { return Scaled(*Photo(1000, 750), 320, 400, smMedium); },
         "c7319b72647df7b7"},
        {"photo 1000x750 fast", [] { return Scaled(*Photo(1000, 750), 320, 400, smFast); },
         "c56a5d52bbbd0eb2"},
        {"photo 640x400 undithered", [] { return Reduced(*Photo(640, 400), false); }, "ba9cf00a9ecb6531"},
        {"photo 252 colours", [] { return ToPalette(*Photo(640, 400), 320, 400, pf8Bit, pSpecial252); },
         "c7150eee9f1b3a60"},
        {"photo system colours", [] { return ToPalette(*Photo(640, 400), 320, 400, pf4Bit, pSys16); },
         "a6869f429437bebe"},
        {"photo 256 grays", [] { return ToPalette(*Photo(640, 400), 320, 400, pf8Bit, pGray256); },
         "0fa975d440c530d4"},
        {"noise black and white", [] { return ToPalette(*Noise(640, 400), 320, 400, pf1Bit, pBlackWhite); },
         "dd13600d69238cac"},
    };
    // Each picture is built, hashed and freed within one statement; the case name is printed on a
    // mismatch so the changed chain is named.
    for (const TCase& c : cases) EXPECT_EQ(HashOf(*c.Make()), c.Hash) << c.Name;
}

} // namespace
} // namespace pg
