// TErrorDiffusion: Floyd-Steinberg error diffusion with a limit on the carried error, for one copy
// into a palette image.
#pragma once

#include "pgraphic/Dithering.h"
#include "pgraphic/Exceptions.h"
#include "pgraphic/Messages.h"
#include "pgraphic/Types.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace pg {

// Two rows of error sums in sixteenths of a level, three (R, G, B) per column: the current row
// collects the errors for the row being written, the next row those for the row below. Entry
// x + 1 belongs to column x; the first and last entries take the errors that fall off the row.
// Rows are written in serpentine order: left to right on even rows, right to left on odd ones.
class TErrorDiffusion {
public:
    // For rows `width` pixels wide; `limit` and `soft` shape the error limit table.
    TErrorDiffusion(std::int32_t width, int limit, bool soft);

    // At the start of each row written: the next row becomes the current row, and the old current
    // row, cleared, collects the row after.
    void SwapRows();

    // The colour column x is to get: the wanted colour with the error carried to it.
    TRGB Carried(std::int32_t x, int r, int g, int b) const;
    // The gray level column x is to get: `level` with the green error carried to it.
    int CarriedGray(std::int32_t x, int level) const;
    // Hands the difference between what column x of row y was to get and what it got to the
    // neighbours ahead and below: 7, 1, 5 and 3 sixteenths.
    void Spread(std::int32_t x, std::int32_t y, TRGB wanted, TRGB stored);
    // The same for the green sums alone, as gray palettes carry their error.
    void SpreadGray(std::int32_t x, std::int32_t y, int error);

    // Columns xFirst..xLast of row y into an image of 256 colours, in the row's serpentine order:
    // `colors` holds blue, green, red for each column from xFirst on, `row` is the image row and
    // `palette` its entries. A colour whose cell the cache holds (`cells` with its bit set in
    // `filled`, both null while there is no cache) takes its index from there; any other colour
    // is given to nearest(color), after which reload(cells, filled) fetches the cache again, which
    // the lookup may have filled or built.
    template <class TNearest, class TReload>
    void Row256(std::int32_t y, std::int32_t xFirst, std::int32_t xLast, const std::uint8_t* colors,
                std::uint8_t* row, std::span<const TRGB> palette, const std::uint8_t* cells,
                const std::uint8_t* filled, TNearest nearest, TReload reload);

private:
    // Sixteen neighbours' worth of the largest error: every sum a row-wise dithering can meet.
    static constexpr std::int32_t kErrorSumRange = 16 * 256;

    // An error sum in sixteenths, rounded to whole levels (halves away from zero).
    static int Rounded(int s) { return s >= 0 ? (s + 8) / 16 : -((8 - s) / 16); }
    int Limited(int sum) const { return FLimit[std::size_t(255 + std::clamp(Rounded(sum), -255, 255))]; }

    template <int Direction, class TNearest, class TReload>
    void Run256(std::int32_t xFirst, std::int32_t xLast, const std::uint8_t* colors, std::uint8_t* row,
                std::span<const TRGB> palette, const std::uint8_t* cells, const std::uint8_t* filled,
                TNearest& nearest, TReload& reload);

    std::vector<std::int32_t> FLimit; // t(e) for e = -255..255 at [e + 255]
    std::vector<std::int32_t> FBySum; // t(rounded sum) for sums -4096..4096 at [sum + 4096]
    std::vector<std::int32_t> FRows[2];
    int FCurrent = 0;
};

template <class TNearest, class TReload>
void TErrorDiffusion::Row256(std::int32_t y, std::int32_t xFirst, std::int32_t xLast,
                             const std::uint8_t* colors, std::uint8_t* row, std::span<const TRGB> palette,
                             const std::uint8_t* cells, const std::uint8_t* filled, TNearest nearest,
                             TReload reload) {
    if (xFirst > xLast) return;
    if (y % 2 == 0)
        Run256<1>(xFirst, xLast, colors, row, palette, cells, filled, nearest, reload);
    else
        Run256<-1>(xFirst, xLast, colors, row, palette, cells, filled, nearest, reload);
}

template <int Direction, class TNearest, class TReload>
void TErrorDiffusion::Run256(std::int32_t xFirst, std::int32_t xLast, const std::uint8_t* colors,
                             std::uint8_t* row, std::span<const TRGB> palette, const std::uint8_t* cells,
                             const std::uint8_t* filled, TNearest& nearest, TReload& reload) {
    constexpr std::ptrdiff_t step = 3 * Direction;
    const std::int32_t* bySum = FBySum.data() + kErrorSumRange;
    const std::int32_t* limit = FLimit.data() + 255;
    auto limited = [&](std::int32_t sum) {
        return std::uint32_t(sum + kErrorSumRange) <= std::uint32_t(2 * kErrorSumRange)
                   ? bySum[sum]
                   : limit[std::clamp(Rounded(sum), -255, 255)];
    };
    const std::int32_t count = xLast - xFirst + 1;
    std::int32_t x = Direction > 0 ? xFirst : xLast;
    const std::uint8_t* c = colors + 3 * std::ptrdiff_t(x - xFirst);
    std::int32_t* cur = FRows[FCurrent].data() + 3 * (std::ptrdiff_t(x) + 1);
    std::int32_t* below = FRows[FCurrent ^ 1].data() + 3 * (std::ptrdiff_t(x) + 1);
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
        std::uint32_t index;
        if (filled && (filled[cell >> 3] >> (cell & 7) & 1)) {
            index = cells[cell];
        } else {
            index = nearest(RGB(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)));
            reload(cells, filled);
        }
        if (index >= palette.size()) PGRaise<EPGInvalidPaletteIndex>(msg::InvalidPaletteIndex);
        row[x] = std::uint8_t(index);
        const TRGB e = palette[index];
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

} // namespace pg
