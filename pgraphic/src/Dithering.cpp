// TPixelGraphic: storing colours into its palette with error diffusion during a copy.
#include "pgraphic/PixelGraphic.h"
#include "src/ErrorDiffusion.h"
#include "src/NearestColorSearch.h"

#include <algorithm>

namespace pg {

// Rows are sized to FWidth, so this must run after the size is final. With auto, the limit comes
// from the palette identity and the softened limit is forced on. A 24-bit image never counts as a
// gray palette.
void TPixelGraphic::SetupDithering() {
    const int limit = FDitherErrorLimitAuto ? AutomaticErrorLimit(FPaletteIdent) : FDitherErrorLimit;
    const bool soft = FDitherErrorLimitAuto || FDitherErrorLimitSoft;
    FDiffusion = std::make_unique<TErrorDiffusion>(FWidth, limit, soft);
    FGrayPalette = FPixelFormat != pf24Bit && std::all_of(FPalette.begin(), FPalette.end(), [](TRGB c) {
                       return GetRValue(c) == GetGValue(c) && GetRValue(c) == GetBValue(c);
                   });
}

void TPixelGraphic::ReleaseDithering() {
    FDiffusion.reset();
}

void TPixelGraphic::SwapErrorRows() {
    // Sets up lazily, so a copy that never called SetupDithering still works.
    if (!FDiffusion) SetupDithering();
    FDiffusion->SwapRows();
}

void TPixelGraphic::DitherPixel(std::int32_t X, std::int32_t Y, int R, int G, int B) {
    if (!FDiffusion) SetupDithering();
    // With a gray palette only one error channel is used. With RGBWeighting off, (30, 60, 90)
    // gives 180 / 3 = 60. Because R = G = B in every entry, the green value is the entry's gray.
    if (!FGrayPalette) {
        const TRGB wanted = FDiffusion->Carried(X, R, G, B);
        const std::uint32_t index = GetNearestIndex(wanted);
        SetPixel(X, Y, index);
        // The error spread is the carried wanted colour minus the entry actually stored.
        FDiffusion->Spread(X, Y, wanted, GetPaletteEntry(std::int32_t(index)));
    } else {
        const int level = Brightness(RGB(std::uint8_t(R), std::uint8_t(G), std::uint8_t(B))) / 3;
        const int v = FDiffusion->CarriedGray(X, level);
        const std::uint32_t index = GetNearestIndex(RGB(std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)));
        SetPixel(X, Y, index);
        FDiffusion->SpreadGray(X, Y, v - GetGValue(GetPaletteEntry(std::int32_t(index))));
    }
}

void TPixelGraphic::DitherRow(std::int32_t Y, std::int32_t XFirst, std::int32_t XLast,
                              const std::uint8_t* Colors) {
    // An empty range does nothing and sets nothing up.
    if (XFirst > XLast) return;
    if (!FDiffusion) SetupDithering();
    // Only 8-bit non-gray palettes with a real identity take the cached Row256 path; every other
    // case dithers pixel by pixel.
    if (FGrayPalette || FPixelFormat != pf8Bit || FPaletteIdent == pTrueColor) {
        // Serpentine order: even rows go left to right, odd rows right to left, matching the
        // direction TNeighbours spreads in. For XFirst 2, XLast 5 on an odd row, i = 2 gives x =
        // 5.
        const bool leftToRight = Y % 2 == 0;
        for (std::int32_t i = XFirst; i <= XLast; ++i) {
            const std::int32_t x = leftToRight ? i : XFirst + XLast - i;
            // Colors is indexed by x - XFirst whatever the direction, in blue, green, red order,
            // so c[2] is red.
            const std::uint8_t* c = Colors + 3 * std::ptrdiff_t(x - XFirst);
            DitherPixel(x, Y, c[2], c[1], c[0]);
        }
        return;
    }
    // The common case, 256 colours: the cache is read directly while it holds the cell; any other
    // colour goes through GetNearestIndex, which gives the index the cache would, and may fill or
    // build the cache.
    const bool usesCache = TNearestColorSearch::UsesCache(NearestPalette());
    // GetNearestIndex may fill or build the cache, so the pointers are re-read through this
    // function, which is handed to Row256. Both are null when the palette does not use the cache.
    auto reload = [&](const std::uint8_t*& cells, const std::uint8_t*& filled) {
        cells = usesCache ? FNearest->CachedIndices() : nullptr;
        filled = usesCache ? FNearest->FilledCells() : nullptr;
    };
    const std::uint8_t* cells;
    const std::uint8_t* filled;
    reload(cells, filled);
    FDiffusion->Row256(
        Y, XFirst, XLast, Colors, ScanLine(Y), FPalette, cells, filled,
        [&](TRGB color) { return GetNearestIndex(color); }, reload);
}

} // namespace pg
