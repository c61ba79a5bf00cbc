// TNearestColorSearch: the rule of each predefined palette, the exhaustive search and the cache.
#include "src/NearestColorSearch.h"

#include "pgraphic/Messages.h"
#include "src/NearestTables.h"

#include <algorithm>
#include <limits>

namespace pg {
namespace {

// At most 3 * 255 * 255 = 195075, well inside int.
int SquaredDistance(TRGB a, TRGB b) {
    const int dr = GetRValue(a) - GetRValue(b);
    const int dg = GetGValue(a) - GetGValue(b);
    const int db = GetBValue(a) - GetBValue(b);
    return dr * dr + dg * dg + db * db;
}

// The first candidate, replaced only by a strictly nearer later one.
template <class Candidates>
std::uint32_t FirstNearest(TRGB color, const Candidates& candidates, std::span<const TRGB> palette) {
    // The candidate list must not be empty; on a tie, the earlier candidate stays.
    std::uint32_t best = candidates[0];
    int bestDistance = SquaredDistance(color, palette[best]);
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        const int d = SquaredDistance(color, palette[candidates[i]]);
        if (d < bestDistance) bestDistance = d, best = candidates[i];
    }
    return best;
}

// The smallest squared RGB distance, the lowest index on a tie.
std::uint32_t Exhaustive(TRGB color, std::span<const TRGB> palette) {
    // Starting from the largest int, the first entry is always taken; an empty palette yields 0.
    std::uint32_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int d = SquaredDistance(color, palette[i]);
        if (d < bestDistance) bestDistance = d, best = std::uint32_t(i);
    }
    return best;
}

// 32 red levels × 64 green levels × 32 blue levels = 65536 cells.
constexpr int kCacheCells = 32 * 64 * 32;

// r is 0..31, g is 0..63 and b is 0..31, so (31, 63, 31) gives 63488 + 2016 + 31 = 65535, the last
// cell.
int CacheCell(int r, int g, int b) {
    return r * 2048 + g * 32 + b;
}

} // namespace

// Chooses the palette's rule by its identity and records the colour and its answer for Find's
// shortcut.
std::uint32_t TNearestColorSearch::Search(TRGB color, const TNearestPalette& palette) {
    if (palette.Ident == pNone) PGRaise<EPGNoPalette>(msg::NoPalette);
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    const auto brightness = [&] { return Brightness(color, palette.RGBWeighting); };
    std::uint32_t result;
    switch (palette.Ident) {
    case pTrueColor:
        result = color;
        break;
    case pBlackWhite:
        // Brightness is 0..765, so 382 gives 383 / 384 = 0 and 383 gives 384 / 384 = 1.
        result = std::uint32_t((brightness() + 1) / 384);
        break;
    case pSysGray4: {
        const int v = brightness();
        result = v < 193 ? 0 : v < 481 ? 1 : v < 671 ? 2 : 3;
        break;
    }
    case pSys16:
        // Each channel divided by 64 gives 0..3; for example, (200, 100, 30) gives 3 * 16 + 1 * 4
        // + 0 = 52 as the candidate group.
        result = FirstNearest(color, Sys16Candidates(r / 64 * 16 + g / 64 * 4 + b / 64), palette.Entries);
        break;
    case pGray4:
        // This gives 0..3: 127 gives 254 / 255 = 0, 128 gives 1, and 765 gives 892 / 255 = 3.
        result = std::uint32_t((brightness() + 127) / 255);
        break;
    case pGray16:
        // This gives 0..15, with 765 giving 790 / 51 = 15.
        result = std::uint32_t((brightness() + 25) / 51);
        break;
    case pGray236:
        result = Gray236Index(brightness());
        break;
    case pGray256:
        // This gives 0..255, with 765 giving 766 / 3 = 255.
        result = std::uint32_t((brightness() + 1) / 3);
        break;
    case pSpecial125: {
        // Levels are 0..4. A value of 224 would give 255 / 64 = 3; counted as 225, it gives 256 /
        // 64 = 4.
        auto level = [](int v) { return ((v == 224 ? 225 : v) + 31) / 64; };
        result = std::uint32_t(25 * level(r) + 5 * level(g) + level(b));
        break;
    }
    case pSpecial216: {
        // Levels are 0..5: 25 gives 0, 26 gives 1, and 255 gives 279 / 51 = 5.
        auto level = [](int v) { return (v + 24) / 51; };
        result = std::uint32_t(36 * level(r) + 6 * level(g) + level(b));
        break;
    }
    case pSpecial252:
        // Each channel gives 0..8 (255 gives 271 / 32 = 8), so the group index runs up to 8 * 81 +
        // 8 * 9 + 8 = 728.
        result =
            FirstNearest(color, Special252Candidates((r + 16) / 32 * 81 + (g + 16) / 32 * 9 + (b + 16) / 32),
                         palette.Entries);
        break;
    default:
        // Any other identity is an arbitrary palette, searched through the cache or across every
        // entry.
        result = palette.UseColorCache ? Cached(color, palette.Entries) : Exhaustive(color, palette.Entries);
        break;
    }
    FLastValid = true;
    FLastColor = color;
    FLastResult = result;
    return result;
}

bool TNearestColorSearch::UsesCache(const TNearestPalette& palette) {
    // The identities answered by arithmetic or tables never reach the cache.
    switch (palette.Ident) {
    case pNone:
    case pTrueColor:
    case pBlackWhite:
    case pSysGray4:
    case pSys16:
    case pGray4:
    case pGray16:
    case pGray236:
    case pGray256:
    case pSpecial125:
    case pSpecial216:
    case pSpecial252:
        return false;
    default:
        return palette.UseColorCache;
    }
}

// The arrays come zero-filled, so no cell starts out filled. Rings reach 4 cell steps from each
// entry's own cell; cells farther from every entry stay empty and are answered by Cached on a
// miss. A cell claimed at a smaller radius keeps its entry, whichever index claims it later.
void TNearestColorSearch::BuildCache(std::span<const TRGB> entries) {
    FIndices = std::make_unique<std::uint8_t[]>(kCacheCells);
    FFilled = std::make_unique<std::uint8_t[]>(kCacheCells / 8);
    auto fill = [&](int r, int g, int b, std::uint8_t index) {
        const int cell = CacheCell(r, g, b);
        std::uint8_t& bits = FFilled[std::size_t(cell / 8)];
        if (bits & (1 << (cell % 8))) return;
        bits = std::uint8_t(bits | 1 << (cell % 8));
        FIndices[std::size_t(cell)] = index;
    };
    // Each entry claims its own cell, then rings of growing distance; the lower index wins.
    for (int radius = 0; radius <= 4; ++radius) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const TRGB e = entries[i];
            const int r0 = GetRValue(e) / 8, g0 = GetGValue(e) / 4, b0 = GetBValue(e) / 8;
            const int rLo = std::max(0, r0 - radius), rHi = std::min(31, r0 + radius);
            const int gLo = std::max(0, g0 - radius), gHi = std::min(63, g0 + radius);
            const int bLo = std::max(0, b0 - radius), bHi = std::min(31, b0 + radius);
            // Only cells on the faces of the box around the entry: a whole line of blue where red
            // or green is on a face, else just the two blue ends.
            for (int r = rLo; r <= rHi; ++r)
                for (int g = gLo; g <= gHi; ++g) {
                    // On a face of the box, the whole blue run is filled; inside it, only the two
                    // blue ends are filled, since the other cells were claimed at smaller radii.
                    if (r == r0 - radius || r == r0 + radius || g == g0 - radius || g == g0 + radius) {
                        for (int b = bLo; b <= bHi; ++b) fill(r, g, b, std::uint8_t(i));
                    } else {
                        if (b0 - radius >= 0) fill(r, g, b0 - radius, std::uint8_t(i));
                        if (b0 + radius <= 31) fill(r, g, b0 + radius, std::uint8_t(i));
                    }
                }
        }
    }
    // From here on, CachedIndices and FilledCells return the arrays.
    FRebuild = false;
}

std::uint32_t TNearestColorSearch::Cached(TRGB color, std::span<const TRGB> entries) {
    // Building is deferred until the first cached lookup after FreeCache.
    if (FRebuild) BuildCache(entries);
    const int cell = CacheCell(GetRValue(color) / 8, GetGValue(color) / 4, GetBValue(color) / 8);
    std::uint8_t& bits = FFilled[std::size_t(cell / 8)];
    if (bits & (1 << (cell % 8))) return FIndices[std::size_t(cell)];
    // A miss: search once, and let the cell answer every later colour that falls in it.
    const std::uint32_t index = Exhaustive(color, entries);
    FIndices[std::size_t(cell)] = std::uint8_t(index);
    bits = std::uint8_t(bits | 1 << (cell % 8));
    return index;
}

// Until the next cached lookup rebuilds the arrays, CachedIndices and FilledCells return null, so
// Row256 sends every colour through the search.
void TNearestColorSearch::FreeCache() {
    FIndices.reset();
    FFilled.reset();
    FRebuild = true;
}

} // namespace pg
