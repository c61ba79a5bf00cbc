// TPixelGraphic: copying pixels from another image, scaled by nearest sample, two-point
// interpolation or area average, and converted between pixel formats on the way.
#include "pgraphic/PixelGraphic.h"
#include "src/Progress.h"
#include "src/Resampling.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace pg {
namespace {

// One source row that a destination row takes, with its weight; the row's bytes are looked up
// once per destination row instead of once per pixel.
struct TSourceRow {
    const std::uint8_t* Bytes; // null for palette sources, which are read through their palette
    std::int32_t Y;
    std::int64_t Weight;

    TRGB At(const TPixelGraphic& source, std::int32_t x) const {
        if (!Bytes) return source.GetPixelColor(x, Y);
        const std::uint8_t* p = Bytes + 3 * std::ptrdiff_t(x);
        return RGB(p[2], p[1], p[0]);
    }
};

// Calls fn(position, weight) for the source positions a span covers.
template <class Fn> void ForEachInSpan(const TSpan& t, std::int64_t middleWeight, Fn fn) {
    fn(t.First, t.FirstWeight);
    if (t.Kind == 2)
        for (std::int32_t i = t.First + 1; i < t.Last; ++i) fn(i, middleWeight);
    if (t.Last != t.First) fn(t.Last, t.LastWeight);
}

// The last position of a run of `length` from `start`, clipped to 0..extent - 1.
std::int32_t ClampedEnd(std::int32_t start, std::int32_t length, std::int32_t extent) {
    return std::int32_t(std::min<std::int64_t>(std::int64_t(start) + length - 1, extent - 1));
}

// Divides sums of pixel values, by a shift when the divisor is a power of two.
class TDivider {
public:
    explicit TDivider(std::int64_t divisor)
        : FDivisor(divisor),
          FShift(std::has_single_bit(std::uint64_t(divisor)) ? std::countr_zero(std::uint64_t(divisor))
                                                             : -1) {}
    std::int64_t operator()(std::int64_t value) const {
        return FShift >= 0 ? value >> FShift : value / FDivisor;
    }

private:
    std::int64_t FDivisor;
    int FShift;
};

// The number of positions of a span when they all have the same weight and the weights add up to
// the divisor (a whole-number shrink factor, or one to one), else 0. Weighted sums then reduce
// exactly to plain sums divided by that number.
std::int64_t EqualWeightCount(const TSpan& t, std::int64_t middleWeight, std::int64_t divisor) {
    std::int64_t count = 0;
    bool equal = true;
    ForEachInSpan(t, middleWeight, [&](std::int32_t, std::int64_t weight) {
        equal = equal && weight == t.FirstWeight;
        ++count;
    });
    return equal && count * t.FirstWeight == divisor ? count : 0;
}

// Adds the mean, rounded down, of each run of N pixels from p on to the totals of `columns`
// destination columns, one run after the other.
template <unsigned N> void AddBoxRow(const std::uint8_t* p, std::size_t columns, std::int64_t* total) {
    for (std::size_t j = 0; j < columns; ++j, p += 3 * N)
        for (unsigned k = 0; k < 3; ++k) {
            unsigned sum = 0;
            for (unsigned t = 0; t < N; ++t) sum += p[k + 3 * t];
            *total++ += sum / N;
        }
}

// Makes destination rows from 24-bit source rows, with the same integer arithmetic as the pixel
// by pixel copy: each column's source positions and weights are laid out once, and equal weights
// (the common whole-number shrink) take plain sums.
class TRowScaler {
public:
    TRowScaler(const std::vector<TSpan>& columns, std::int64_t middleWeight, std::int64_t divisor)
        : FDivisor(divisor), FColumns(columns.size()) {
        FEqualCount = columns.empty() ? 0 : EqualWeightCount(columns.front(), middleWeight, divisor);
        for (std::size_t j = 0; j < columns.size(); ++j) {
            FColumns[j].First = columns[j].First;
            FColumns[j].WeightStart = std::uint32_t(FWeights.size());
            ForEachInSpan(columns[j], middleWeight,
                          [&](std::int32_t, std::int64_t weight) { FWeights.push_back(weight); });
            FColumns[j].Count = std::uint32_t(FWeights.size() - FColumns[j].WeightStart);
            if (EqualWeightCount(columns[j], middleWeight, divisor) != FEqualCount) FEqualCount = 0;
            FAdjacent =
                FAdjacent && columns[j].First == columns.front().First + std::int64_t(j) * FEqualCount;
        }
        FTotals.resize(3 * columns.size());
    }

    // Destination row `row` (a span over source rows) into out, blue, green, red per column.
    void Scale(const TPixelGraphic& source, const TSpan& row, std::int64_t rowMiddleWeight,
               std::int64_t rowDivisor, std::uint8_t* out) {
        const std::int64_t rowCount = EqualWeightCount(row, rowMiddleWeight, rowDivisor);
        if (FEqualCount == 2 && rowCount == 1) {
            // Halving the width only, as a logo is made: the mean of each pair, rounded down.
            const std::uint8_t* line = source.ScanLine(row.First);
            for (const TColumn& c : FColumns) {
                const std::uint8_t* p = line + 3 * std::ptrdiff_t(c.First);
                for (int k = 0; k < 3; ++k) *out++ = std::uint8_t((p[k] + p[k + 3]) >> 1);
            }
            return;
        }
        std::fill(FTotals.begin(), FTotals.end(), 0);
        if (FEqualCount > 0 && rowCount > 0) {
            // Sum over n columns divided by n, those summed over m rows divided by m.
            const TDivider byColumns(FEqualCount), byRows(rowCount);
            ForEachInSpan(row, rowMiddleWeight, [&](std::int32_t sy, std::int64_t) {
                const std::uint8_t* line = source.ScanLine(sy);
                std::int64_t* total = FTotals.data();
                if (FAdjacent) {
                    const std::uint8_t* p = line + 3 * std::ptrdiff_t(FColumns.front().First);
                    switch (FEqualCount) {
                    case 2:
                        return AddBoxRow<2>(p, FColumns.size(), total);
                    case 3:
                        return AddBoxRow<3>(p, FColumns.size(), total);
                    case 4:
                        return AddBoxRow<4>(p, FColumns.size(), total);
                    default:
                        break;
                    }
                }
                for (const TColumn& c : FColumns) {
                    std::int64_t sum[3] = {0, 0, 0};
                    const std::uint8_t* p = line + 3 * std::ptrdiff_t(c.First);
                    for (std::uint32_t t = 0; t < c.Count; ++t, p += 3)
                        for (int k = 0; k < 3; ++k) sum[k] += p[k];
                    for (int k = 0; k < 3; ++k) *total++ += byColumns(sum[k]);
                }
            });
            for (std::size_t i = 0; i < FTotals.size(); ++i) out[i] = std::uint8_t(byRows(FTotals[i]));
            return;
        }
        ForEachInSpan(row, rowMiddleWeight, [&](std::int32_t sy, std::int64_t rowWeight) {
            const std::uint8_t* line = source.ScanLine(sy);
            std::int64_t* total = FTotals.data();
            for (const TColumn& c : FColumns) {
                std::int64_t sum[3] = {0, 0, 0};
                const std::uint8_t* p = line + 3 * std::ptrdiff_t(c.First);
                const std::int64_t* weight = FWeights.data() + c.WeightStart;
                for (std::uint32_t t = 0; t < c.Count; ++t, p += 3)
                    for (int k = 0; k < 3; ++k) sum[k] += p[k] * weight[t];
                for (int k = 0; k < 3; ++k) *total++ += sum[k] / FDivisor * rowWeight;
            }
        });
        for (std::size_t i = 0; i < FTotals.size(); ++i) out[i] = std::uint8_t(FTotals[i] / rowDivisor);
    }

private:
    struct TColumn {
        std::int32_t First;
        std::uint32_t WeightStart;
        std::uint32_t Count;
    };
    std::int64_t FDivisor;
    std::vector<TColumn> FColumns;
    std::vector<std::int64_t> FWeights;
    std::vector<std::int64_t> FTotals;
    std::int64_t FEqualCount = 0;
    bool FAdjacent = true; // with equal weights: each column starts where the one before ended
};

// Sets up the destination's error diffusion when it is used, and always releases it at the end.
class TDitheringScope {
public:
    explicit TDitheringScope(TPixelGraphic& image)
        : FImage(image), FActive(image.Dither() && image.PixelFormat() != pf24Bit) {
        if (FActive)
            FImage.SetupDithering();
        else
            FImage.ReleaseDithering();
    }
    ~TDitheringScope() { FImage.ReleaseDithering(); }
    TDitheringScope(const TDitheringScope&) = delete;
    TDitheringScope& operator=(const TDitheringScope&) = delete;
    bool Active() const { return FActive; }

private:
    TPixelGraphic& FImage;
    bool FActive;
};

} // namespace

void TPixelGraphic::TransferColor(std::int32_t X, std::int32_t Y, TRGB Color, bool dithering) {
    if (FPixelFormat == pf24Bit) {
        std::uint8_t* p = ScanLine(Y) + 3 * std::ptrdiff_t(X);
        p[0] = GetBValue(Color);
        p[1] = GetGValue(Color);
        p[2] = GetRValue(Color);
    } else if (dithering) {
        DitherPixel(X, Y, GetRValue(Color), GetGValue(Color), GetBValue(Color));
    } else {
        SetPixelColor(X, Y, Color);
    }
}

void TPixelGraphic::Copy(const TPixelGraphic& Source) {
    StretchCopyRect(0, 0, FWidth, FHeight, 0, 0, Source.Width(), Source.Height(), Source);
}

void TPixelGraphic::StretchCopyRect(std::int32_t DstX, std::int32_t DstY, std::int32_t DstWidth,
                                    std::int32_t DstHeight, std::int32_t SrcX, std::int32_t SrcY,
                                    std::int32_t SrcWidth, std::int32_t SrcHeight,
                                    const TPixelGraphic& Source) {
    if (DstWidth == SrcWidth && DstHeight == SrcHeight) {
        CopyRect(DstX, DstY, DstWidth, DstHeight, SrcX, SrcY, Source);
        return;
    }
    if (FWidth < 1 || FHeight < 1 || Source.Width() < 1 || Source.Height() < 1 || GetEmpty() ||
        Source.GetEmpty() || DstWidth < 1 || DstHeight < 1 || SrcWidth < 1 || SrcHeight < 1)
        return;
    const std::int32_t xa = std::max(DstX, 0), xb = ClampedEnd(DstX, DstWidth, FWidth);
    const std::int32_t ya = std::max(DstY, 0), yb = ClampedEnd(DstY, DstHeight, FHeight);
    {
        TDitheringScope dithering(*this);
        const TResampleMethod horizontal = MethodFor(FStretchMode, SrcWidth, DstWidth);
        const TResampleMethod vertical = MethodFor(FStretchMode, SrcHeight, DstHeight);
        const std::int64_t hDivisor = DivisorOf(horizontal, SrcWidth, DstWidth);
        const std::int64_t vDivisor = DivisorOf(vertical, SrcHeight, DstHeight);

        std::vector<TSpan> columns;
        columns.reserve(std::size_t(std::max(xb - xa + 1, 0)));
        for (std::int32_t x = xa; x <= xb; ++x)
            columns.push_back(
                SpanOf(horizontal, x - std::int64_t(DstX), SrcWidth, DstWidth, SrcX, Source.Width()));

        const bool trueColorSource = Source.PixelFormat() == pf24Bit;
        const bool allColumnsValid =
            std::all_of(columns.begin(), columns.end(), [](const TSpan& c) { return c.Valid; });
        TPGProgressScope progress(*this);
        if (trueColorSource && &Source != this && xa <= xb && allColumnsValid &&
            (FPixelFormat == pf24Bit || dithering.Active())) {
            // Whole rows from 24-bit rows: made in a buffer, then stored or dithered in one pass.
            TRowScaler scaler(columns, DstWidth, hDivisor);
            std::vector<std::uint8_t> colors(3 * std::size_t(xb - xa + 1));
            for (std::int32_t y = ya; y <= yb; ++y) {
                if (dithering.Active()) SwapErrorRows();
                const TSpan row =
                    SpanOf(vertical, y - std::int64_t(DstY), SrcHeight, DstHeight, SrcY, Source.Height());
                if (!row.Valid) continue;
                scaler.Scale(Source, row, DstHeight, vDivisor, colors.data());
                if (FPixelFormat == pf24Bit)
                    std::memcpy(ScanLine(y) + 3 * std::ptrdiff_t(xa), colors.data(), colors.size());
                else
                    DitherRow(y, xa, xb, colors.data());
                if (progress.Step(y - ya, yb - ya)) break;
            }
        } else {
            std::vector<TSourceRow> sourceRows;
            for (std::int32_t y = ya; y <= yb; ++y) {
                if (dithering.Active()) SwapErrorRows();
                const TSpan row =
                    SpanOf(vertical, y - std::int64_t(DstY), SrcHeight, DstHeight, SrcY, Source.Height());
                if (!row.Valid) continue;
                sourceRows.clear();
                ForEachInSpan(row, DstHeight, [&](std::int32_t sy, std::int64_t rowWeight) {
                    sourceRows.push_back({trueColorSource ? Source.ScanLine(sy) : nullptr, sy, rowWeight});
                });
                const bool leftToRight = y % 2 == 0;
                for (std::int32_t i = xa; i <= xb; ++i) {
                    const std::int32_t x = leftToRight ? i : xa + xb - i;
                    const TSpan& column = columns[std::size_t(x - xa)];
                    if (!column.Valid) continue;
                    std::int64_t total[3] = {0, 0, 0};
                    for (const TSourceRow& sourceRow : sourceRows) {
                        std::int64_t sum[3] = {0, 0, 0};
                        ForEachInSpan(column, DstWidth, [&](std::int32_t sx, std::int64_t columnWeight) {
                            const TRGB c = sourceRow.At(Source, sx);
                            sum[0] += GetRValue(c) * columnWeight;
                            sum[1] += GetGValue(c) * columnWeight;
                            sum[2] += GetBValue(c) * columnWeight;
                        });
                        for (int k = 0; k < 3; ++k) total[k] += sum[k] / hDivisor * sourceRow.Weight;
                    }
                    TransferColor(x, y,
                                  RGB(std::uint8_t(total[0] / vDivisor), std::uint8_t(total[1] / vDivisor),
                                      std::uint8_t(total[2] / vDivisor)),
                                  dithering.Active());
                }
                if (progress.Step(y - ya, yb - ya)) break;
            }
        }
    }
    Changed();
}

void TPixelGraphic::CopyRect(std::int32_t DstX, std::int32_t DstY, std::int32_t Width, std::int32_t Height,
                             std::int32_t SrcX, std::int32_t SrcY, const TPixelGraphic& Source) {
    if (FWidth <= 0 || FHeight <= 0 || Source.Width() <= 0 || Source.Height() <= 0) return;
    if (GetEmpty() || Source.GetEmpty()) return;
    const std::int32_t ya = std::max(DstY, 0), yb = ClampedEnd(DstY, Height, FHeight);
    // Destination columns that lie inside both images.
    const std::int32_t xa = std::int32_t(std::max<std::int64_t>({DstX, 0, std::int64_t(DstX) - SrcX}));
    const std::int32_t xb = std::int32_t(std::min<std::int64_t>(
        {std::int64_t(DstX) + Width - 1, FWidth - 1, std::int64_t(Source.Width()) - 1 + DstX - SrcX}));
    if (xa > xb) {
        Changed();
        return;
    }
    {
        TDitheringScope dithering(*this);
        TPGProgressScope progress(*this);
        const bool blockMove = FPixelFormat == pf24Bit && Source.PixelFormat() == pf24Bit;
        for (std::int32_t y = ya; y <= yb; ++y) {
            const std::int64_t sy64 = std::int64_t(y) - DstY + SrcY;
            if (sy64 < 0 || sy64 >= Source.Height()) continue;
            const auto sy = std::int32_t(sy64);
            if (blockMove) {
                std::memmove(ScanLine(y) + 3 * std::ptrdiff_t(xa),
                             Source.ScanLine(sy) + 3 * (std::ptrdiff_t(xa) - DstX + SrcX),
                             3 * std::size_t(xb - xa + 1));
                continue;
            }
            if (dithering.Active()) SwapErrorRows();
            if (dithering.Active() && Source.PixelFormat() == pf24Bit && &Source != this) {
                DitherRow(y, xa, xb, Source.ScanLine(sy) + 3 * (std::ptrdiff_t(xa) - DstX + SrcX));
                if (progress.Step(y - ya, yb - ya)) break;
                continue;
            }
            const TSourceRow sourceRow{Source.PixelFormat() == pf24Bit ? Source.ScanLine(sy) : nullptr, sy,
                                       1};
            const bool leftToRight = y % 2 == 0;
            for (std::int32_t i = xa; i <= xb; ++i) {
                const std::int32_t x = leftToRight ? i : xa + xb - i;
                TransferColor(x, y, sourceRow.At(Source, std::int32_t(std::int64_t(x) - DstX + SrcX)),
                              dithering.Active());
            }
            if (progress.Step(y - ya, yb - ya)) break;
        }
    }
    Changed();
}

} // namespace pg
