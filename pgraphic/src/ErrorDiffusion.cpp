// TErrorDiffusion: the error limit, the error rows and the diffusion of one pixel's error.
#include "src/ErrorDiffusion.h"

namespace pg {

// Coarser palettes get larger limits. At 255 the error is never clamped, because ErrorLimitTable
// clamps only below 255.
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

// The result is indexed by error + 255 for errors -255..255, and negative errors mirror positive
// ones. For limit 32 with soft: errors below 16 pass unchanged; 16..48 map to i / 2 + 8 (16 gives
// 16, 32 gives 24, 48 gives 32); errors above 48 give 32. The ramp therefore joins the straight
// part to the clamp without a jump.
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

// FBySum maps every accumulated sum in ±kErrorSumRange through Rounded, clamped to ±255, then
// through the limit table. Each row has one guard pixel on each side, so neighbours of the first
// and last column stay in bounds.
TErrorDiffusion::TErrorDiffusion(std::int32_t width, int limit, bool soft) {
    const auto table = ErrorLimitTable(limit, soft);
    FLimit.assign(table.begin(), table.end());
    FBySum.resize(2 * kErrorSumRange + 1);
    for (std::int32_t sum = -kErrorSumRange; sum <= kErrorSumRange; ++sum)
        FBySum[std::size_t(sum + kErrorSumRange)] =
            table[std::size_t(255 + std::clamp(Rounded(sum), -255, 255))];
    for (auto& row : FRows) row.assign(std::size_t(width + 2) * 3, 0);
}

// Clears the finished row and flips. The row that held errors spread from the row above becomes
// current, and the cleared one receives the next errors.
void TErrorDiffusion::SwapRows() {
    std::fill(FRows[FCurrent].begin(), FRows[FCurrent].end(), 0);
    FCurrent ^= 1;
}

// x + 1 skips the guard pixel. The accumulated error passes through Limited, and each channel is
// clamped to 0..255.
TRGB TErrorDiffusion::Carried(std::int32_t x, int r, int g, int b) const {
    const std::int32_t* cur = FRows[FCurrent].data() + 3 * (std::ptrdiff_t(x) + 1);
    return RGB(std::uint8_t(std::clamp(r + Limited(cur[0]), 0, 255)),
               std::uint8_t(std::clamp(g + Limited(cur[1]), 0, 255)),
               std::uint8_t(std::clamp(b + Limited(cur[2]), 0, 255)));
}

// Reads only channel 1, the one SpreadGray writes.
int TErrorDiffusion::CarriedGray(std::int32_t x, int level) const {
    const std::int32_t* cur = FRows[FCurrent].data() + 3 * (std::ptrdiff_t(x) + 1);
    return std::clamp(level + Limited(cur[1]), 0, 255);
}

namespace {

// Where the error of column x of row y goes: ahead in the current row, and below-ahead, below and
// below-behind in the next.
struct TNeighbours {
    std::int32_t* Ahead;
    std::int32_t* BelowAhead;
    std::int32_t* Below;
    std::int32_t* BelowBehind;

    // A step of 3 ints is one pixel. Ahead is to the right on even rows and to the left on odd
    // rows.
    TNeighbours(std::int32_t* current, std::int32_t* next, std::int32_t x, std::int32_t y) {
        const std::ptrdiff_t here = 3 * (std::ptrdiff_t(x) + 1);
        const std::ptrdiff_t step = y % 2 == 0 ? 3 : -3;
        Ahead = current + here + step;
        BelowAhead = next + here + step;
        Below = next + here;
        BelowBehind = next + here - step;
    }
    // Floyd–Steinberg weights 7, 5, 3, 1 are added unscaled, so the sums hold 16 times the error.
    // An error of 4 adds 28 ahead, 20 below, 12 below-behind and 4 below-ahead.
    void Add(int channel, int error) {
        BelowAhead[channel] += error;
        BelowBehind[channel] += 3 * error;
        Below[channel] += 5 * error;
        Ahead[channel] += 7 * error;
    }
};

} // namespace

// Channels 0, 1 and 2 take red, green and blue; each error is signed, from -255 to 255.
void TErrorDiffusion::Spread(std::int32_t x, std::int32_t y, TRGB wanted, TRGB stored) {
    TNeighbours n(FRows[FCurrent].data(), FRows[FCurrent ^ 1].data(), x, y);
    n.Add(0, GetRValue(wanted) - GetRValue(stored));
    n.Add(1, GetGValue(wanted) - GetGValue(stored));
    n.Add(2, GetBValue(wanted) - GetBValue(stored));
}

void TErrorDiffusion::SpreadGray(std::int32_t x, std::int32_t y, int error) {
    TNeighbours n(FRows[FCurrent].data(), FRows[FCurrent ^ 1].data(), x, y);
    n.Add(1, error);
}

} // namespace pg
