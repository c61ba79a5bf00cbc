// Extending a palette to the indices the pixels use.
#include "formats/PaletteCoverage.h"

#include "pgraphic/PixelGraphic.h"

#include <algorithm>
#include <cstdint>

namespace pg {
namespace {

// The highest index in the image's pixels, stopping early once it reaches `enough`.
int HighestIndex(const TPixelGraphic& image, int enough) {
    const std::size_t width = std::size_t(image.Width());
    int highest = 0;
    for (std::int32_t y = 0; y < image.Height() && highest < enough; ++y) {
        const std::uint8_t* row = image.ScanLine(y);
        switch (image.PixelFormat()) {
        case pf1Bit:
            // Any set bit among the row's pixels is index 1.
            for (std::size_t x = 0; x < width && highest < 1; ++x)
                if (row[x / 8] & (0x80 >> (x % 8))) highest = 1;
            break;
        case pf4Bit:
            for (std::size_t x = 0; x < width; ++x)
                highest = std::max(highest, x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
            break;
        default:
            highest = std::max<int>(highest, *std::max_element(row, row + width));
        }
    }
    return highest;
}

} // namespace

void CoverPaletteIndices(TPixelGraphic& image) {
    if (image.PixelFormat() == pf24Bit || image.GetEmpty()) return;
    const int addressable = PaletteSizeOf(image.PixelFormat());
    // A palette of every index the pixels can hold needs no look at them.
    if (image.PaletteCount() >= addressable) return;
    const int needed = HighestIndex(image, addressable - 1) + 1;
    if (needed > image.PaletteCount()) image.SetPaletteCount(needed);
}

} // namespace pg
