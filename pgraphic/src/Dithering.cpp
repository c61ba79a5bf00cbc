// TPixelGraphic: Floyd-Steinberg error diffusion with a limit on the carried error.
#include "pgraphic/Dithering.h"

#include "pgraphic/Messages.h"
#include "pgraphic/PixelGraphic.h"

#include <algorithm>

namespace pg {
namespace {

// An error sum in sixteenths, rounded to whole levels (halves away from zero).
constexpr std::int32_t kErrorSumRange = 16 * 256;

int Rounded(int s) {
    return s >= 0 ? (s + 8) / 16 : -((8 - s) / 16);
}

// Everything the dithering of one row reads and writes, held in locals.
struct TRowDither {
    std::int32_t* Current;
    std::int32_t* Next;
    std::uint8_t* Row;
    const TRGB* Palette;
    std::size_t PaletteSize;
    const std::int32_t* BySum;
    const std::int32_t* Limit;
    const std::uint8_t* Cache = nullptr;
    const std::uint8_t* Filled = nullptr;
};

// Dithers columns xFirst..xLast of a row into 256 colours, travelling left to right for
// Direction 1 and right to left for -1.
template <int Direction, class Miss>
void DitherRun(TRowDither& d, std::int32_t xFirst, std::int32_t xLast, const std::uint8_t* colors,
               Miss miss) {
    constexpr std::ptrdiff_t step = 3 * Direction;
    auto limited = [&](std::int32_t sum) {
        return std::uint32_t(sum + kErrorSumRange) <= std::uint32_t(2 * kErrorSumRange)
                   ? d.BySum[sum]
                   : d.Limit[std::clamp(Rounded(sum), -255, 255)];
    };
    const std::int32_t count = xLast - xFirst + 1;
    std::int32_t x = Direction > 0 ? xFirst : xLast;
    const std::uint8_t* c = colors + 3 * std::ptrdiff_t(x - xFirst);
    std::int32_t* cur = d.Current + 3 * (std::ptrdiff_t(x) + 1);
    std::int32_t* below = d.Next + 3 * (std::ptrdiff_t(x) + 1);
    // The sums still growing stay in registers: the error of the pixel at hand, and the two entries
    // of the row below that later pixels add to. Each entry of the row below is written once, when
    // it is complete, and the chain from one pixel to the next never waits on memory.
    std::int32_t here[3] = {cur[0], cur[1], cur[2]};
    std::int32_t belowBehind[3] = {0, 0, 0}; // entry x - step, waiting for this pixel's 3/16
    std::int32_t belowHere[3] = {0, 0, 0};   // entry x, waiting for 5/16 and the next pixel's 3/16
    for (std::int32_t n = 0; n < count; ++n, x += Direction, c += step, cur += step, below += step) {
        const int r = std::clamp(c[2] + limited(here[0]), 0, 255);
        const int g = std::clamp(c[1] + limited(here[1]), 0, 255);
        const int b = std::clamp(c[0] + limited(here[2]), 0, 255);
        const int cell = (r >> 3) * 2048 + (g >> 2) * 32 + (b >> 3);
        const std::uint32_t index = d.Filled && (d.Filled[cell >> 3] >> (cell & 7) & 1)
                                        ? d.Cache[cell]
                                        : miss(RGB(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)));
        if (index >= d.PaletteSize) PGRaise<EPGInvalidPaletteIndex>(msg::InvalidPaletteIndex);
        d.Row[x] = std::uint8_t(index);
        const TRGB e = d.Palette[index];
        const int err[3] = {r - GetRValue(e), g - GetGValue(e), b - GetBValue(e)};
        for (int k = 0; k < 3; ++k) {
            below[k - step] += belowBehind[k] + 3 * err[k];
            belowBehind[k] = belowHere[k] + 5 * err[k];
            belowHere[k] = err[k];
            here[k] = cur[k + step] + 7 * err[k];
        }
    }
    // The run's last pixel handed 7/16 to the entry after it and left two entries below open.
    for (int k = 0; k < 3; ++k) {
        cur[k] = here[k];
        below[k - step] += belowBehind[k];
        below[k] += belowHere[k];
    }
}

} // namespace

int AutomaticErrorLimit(TPaletteIdent ident) {
    switch (ident) {
    case pBlackWhite:
        return 255;
    case pSysGray4:
    case pSys16:
    case pGray4:
        return 128;
    case pGray236:
        return 3;
    case pGray256:
        return 2;
    case pSpecial125:
    case pSpecial252:
        return 104;
    case pSpecial216:
        return 86;
    default:
        return 32;
    }
}

std::array<std::int32_t, 511> ErrorLimitTable(int limit, bool soft) {
    std::int32_t t[256];
    for (int e = 0; e < 256; ++e) t[e] = e;
    if (limit < 255)
        for (int e = limit; e < 256; ++e) t[e] = limit;
    if (soft)
        for (int i = limit / 2; i <= 3 * limit / 2 && i < 255; ++i) t[i] = i / 2 + limit / 4;
    std::array<std::int32_t, 511> table{};
    for (int e = 0; e < 256; ++e) {
        table[std::size_t(255 + e)] = t[e];
        table[std::size_t(255 - e)] = -t[e];
    }
    return table;
}

void TPixelGraphic::SetupDithering() {
    const int limit = FDitherErrorLimitAuto ? AutomaticErrorLimit(FPaletteIdent) : FDitherErrorLimit;
    const bool soft = FDitherErrorLimitAuto || FDitherErrorLimitSoft;
    const auto table = ErrorLimitTable(limit, soft);
    FErrorLimit.assign(table.begin(), table.end());
    // Sixteen neighbours' worth of the largest error: every sum a row-wise dithering can meet.
    FErrorBySum.resize(2 * kErrorSumRange + 1);
    for (std::int32_t sum = -kErrorSumRange; sum <= kErrorSumRange; ++sum)
        FErrorBySum[std::size_t(sum + kErrorSumRange)] =
            table[std::size_t(255 + std::clamp(Rounded(sum), -255, 255))];
    for (auto& row : FErrorRows) row.assign(std::size_t(FWidth + 2) * 3, 0);
    FCurrentErrorRow = 0;
    FGrayPalette = FPixelFormat != pf24Bit && std::all_of(FPalette.begin(), FPalette.end(), [](TRGB c) {
                       return GetRValue(c) == GetGValue(c) && GetRValue(c) == GetBValue(c);
                   });
}

void TPixelGraphic::ReleaseDithering() {
    FErrorLimit = {};
    FErrorBySum = {};
    FErrorRows[0] = {};
    FErrorRows[1] = {};
}

void TPixelGraphic::SwapErrorRows() {
    // The row below becomes the current row; the old current row, cleared, collects the next.
    std::fill(FErrorRows[FCurrentErrorRow].begin(), FErrorRows[FCurrentErrorRow].end(), 0);
    FCurrentErrorRow ^= 1;
}

void TPixelGraphic::DitherPixel(std::int32_t X, std::int32_t Y, int R, int G, int B) {
    std::int32_t* current = FErrorRows[FCurrentErrorRow].data();
    std::int32_t* next = FErrorRows[FCurrentErrorRow ^ 1].data();
    // Entry x + 1 belongs to column x; the first and last entries take errors falling off the row.
    const std::ptrdiff_t here = 3 * (std::ptrdiff_t(X) + 1);
    const std::ptrdiff_t step = Y % 2 == 0 ? 3 : -3; // travel left to right on even rows
    std::int32_t* cur = current + here;
    std::int32_t* ahead = current + here + step;
    std::int32_t* below = next + here;
    std::int32_t* belowAhead = next + here + step;
    std::int32_t* belowBehind = next + here - step;
    auto limited = [&](int sum) {
        return FErrorLimit[std::size_t(255 + std::clamp(Rounded(sum), -255, 255))];
    };
    auto spread = [&](int c, int err) {
        belowAhead[c] += err;
        belowBehind[c] += 3 * err;
        below[c] += 5 * err;
        ahead[c] += 7 * err;
    };
    if (!FGrayPalette) {
        const int v[3] = {std::clamp(R + limited(cur[0]), 0, 255), std::clamp(G + limited(cur[1]), 0, 255),
                          std::clamp(B + limited(cur[2]), 0, 255)};
        const std::uint32_t index =
            GetNearestIndex(RGB(std::uint8_t(v[0]), std::uint8_t(v[1]), std::uint8_t(v[2])));
        SetPixel(X, Y, index);
        const TRGB e = GetPaletteEntry(std::int32_t(index));
        spread(0, v[0] - GetRValue(e));
        spread(1, v[1] - GetGValue(e));
        spread(2, v[2] - GetBValue(e));
    } else {
        const int v = std::clamp(
            Brightness(RGB(std::uint8_t(R), std::uint8_t(G), std::uint8_t(B))) / 3 + limited(cur[1]), 0, 255);
        const std::uint32_t index = GetNearestIndex(RGB(std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)));
        SetPixel(X, Y, index);
        spread(1, v - GetGValue(GetPaletteEntry(std::int32_t(index))));
    }
}

void TPixelGraphic::DitherRow(std::int32_t Y, std::int32_t XFirst, std::int32_t XLast,
                              const std::uint8_t* Colors) {
    if (XFirst > XLast) return;
    const bool leftToRight = Y % 2 == 0;
    if (FGrayPalette || FPixelFormat != pf8Bit || FPaletteIdent == pTrueColor) {
        for (std::int32_t i = XFirst; i <= XLast; ++i) {
            const std::int32_t x = leftToRight ? i : XFirst + XLast - i;
            const std::uint8_t* c = Colors + 3 * std::ptrdiff_t(x - XFirst);
            DitherPixel(x, Y, c[2], c[1], c[0]);
        }
        return;
    }
    // The common case, 256 colours: DitherPixel's steps with the palette, the tables and the
    // colour cache in locals, the cache read directly while it holds the cell.
    TRowDither d;
    d.Current = FErrorRows[FCurrentErrorRow].data();
    d.Next = FErrorRows[FCurrentErrorRow ^ 1].data();
    d.Row = ScanLine(Y);
    d.Palette = FPalette.data();
    d.PaletteSize = FPalette.size();
    d.BySum = FErrorBySum.data() + kErrorSumRange;
    d.Limit = FErrorLimit.data() + 255;
    const bool usesCache = PaletteUsesColorCache();
    auto loadCache = [&] {
        const bool ready = usesCache && FColorCache && !FCacheRebuild;
        d.Cache = ready ? FColorCache.get() : nullptr;
        d.Filled = ready ? FCacheFilled.get() : nullptr;
    };
    loadCache();
    // A miss goes through GetNearestIndex, which gives the index the cache would, and may fill
    // or build the cache.
    auto miss = [&](TRGB color) {
        const std::uint32_t index = GetNearestIndex(color);
        loadCache();
        return index;
    };
    if (leftToRight)
        DitherRun<1>(d, XFirst, XLast, Colors, miss);
    else
        DitherRun<-1>(d, XFirst, XLast, Colors, miss);
}

} // namespace pg
