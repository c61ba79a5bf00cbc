// TNearestColorSearch: the palette entry a colour is stored as, by arithmetic or small tables for
// the predefined palettes and through a prefilled cache for arbitrary ones.
#pragma once

#include "pgraphic/Types.h"

#include <cstdint>
#include <memory>
#include <span>

namespace pg {

// The palette a colour is looked up in, as its image holds it at the time of the lookup.
struct TNearestPalette {
    std::span<const TRGB> Entries;
    TPaletteIdent Ident;
    bool UseColorCache;
    bool RGBWeighting;
};

// 0..765: luma-weighted with `weighting`, else R + G + B.
inline int Brightness(TRGB color, bool weighting) {
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    return weighting ? (r * 299 + g * 587 + b * 114) * 3 / 1000 : r + g + b;
}

// Belongs to one image: it remembers the last colour looked up and its answer, and for an
// arbitrary palette a cache of 32 x 64 x 32 cells (R div 8, G div 4, B div 8) of answers. Its owner
// says when either no longer holds.
class TNearestColorSearch {
public:
    // The palette index for `color` (the colour itself for a true-colour image); raises
    // EPGNoPalette for an image without a palette.
    std::uint32_t Find(TRGB color, const TNearestPalette& palette) {
        if (FLastValid && color == FLastColor) return FLastResult;
        return Search(color, palette);
    }

    // A setting the answers depend on changed.
    void ForgetLast() { FLastValid = false; }
    // The palette changed: the cache is rebuilt on its next use.
    void FreeCache();

    // Whether lookups in `palette` go through the cache.
    static bool UsesCache(const TNearestPalette& palette);
    // The cache's answers and its bit set of filled cells while it is built, for a loop that reads
    // them directly; null before the first cached lookup after a change.
    const std::uint8_t* CachedIndices() const { return FRebuild ? nullptr : FIndices.get(); }
    const std::uint8_t* FilledCells() const { return FRebuild ? nullptr : FFilled.get(); }

private:
    std::uint32_t Search(TRGB color, const TNearestPalette& palette);
    std::uint32_t Cached(TRGB color, std::span<const TRGB> entries);
    void BuildCache(std::span<const TRGB> entries);

    std::unique_ptr<std::uint8_t[]> FIndices; // a palette index per cell
    std::unique_ptr<std::uint8_t[]> FFilled;  // one bit per cell
    bool FRebuild = true;
    TRGB FLastColor = 0;
    bool FLastValid = false;
    std::uint32_t FLastResult = 0;
};

} // namespace pg
