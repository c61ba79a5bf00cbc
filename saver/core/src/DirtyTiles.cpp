// Runs are found row by row; a run continues the rectangle above when it has the same columns, which
// is the common case for a sprite's column of tiles.
#include "saver/DirtyTiles.h"

#include <algorithm>
#include <cstring>

namespace saver {

TDirtyTiles::TDirtyTiles(int width, int height)
    : FWidth(std::max(width, 0)), FHeight(std::max(height, 0)), FColumns((FWidth + TileSize - 1) / TileSize),
      FRows((FHeight + TileSize - 1) / TileSize), FMarked(std::size_t(FColumns) * std::size_t(FRows), 0),
      FRowMarked(std::size_t(FRows), 0) {}

void TDirtyTiles::Add(const TRect& r) {
    const int left = std::max(r.Left, 0), top = std::max(r.Top, 0);
    const int right = std::min(r.Left + r.Width, FWidth), bottom = std::min(r.Top + r.Height, FHeight);
    if (right <= left || bottom <= top) return;
    for (int row = top / TileSize; row <= (bottom - 1) / TileSize; ++row) {
        FRowMarked[std::size_t(row)] = 1;
        std::fill_n(FMarked.begin() + std::ptrdiff_t(row) * FColumns + left / TileSize,
                    (right - 1) / TileSize - left / TileSize + 1, 1);
    }
}

std::vector<TRect> TDirtyTiles::Take() {
    std::vector<TRect> result;
    // The rectangles still open at the row above, by their first and last column.
    struct TOpen {
        int First, Last;
        std::size_t Index;
    };
    std::vector<TOpen> open, next;
    for (int row = 0; row < FRows; ++row) {
        next.clear();
        if (!FRowMarked[std::size_t(row)]) {
            std::swap(open, next);
            continue;
        }
        FRowMarked[std::size_t(row)] = 0;
        unsigned char* const marks = FMarked.data() + std::size_t(row) * std::size_t(FColumns);
        unsigned char* const end = marks + FColumns;
        const int top = row * TileSize;
        const int height = std::min(TileSize, FHeight - top);
        // Marks are 1 and the rest 0, so both ends of a run are found by the library's fast search.
        for (unsigned char* at = marks;
             (at = static_cast<unsigned char*>(std::memchr(at, 1, std::size_t(end - at))));) {
            auto* runEnd = static_cast<unsigned char*>(std::memchr(at, 0, std::size_t(end - at)));
            if (!runEnd) runEnd = end;
            const int first = int(at - marks);
            const int last = int(runEnd - marks) - 1;
            std::fill(at, runEnd, 0);
            at = runEnd;
            const auto above = std::find_if(
                open.begin(), open.end(), [&](const TOpen& o) { return o.First == first && o.Last == last; });
            if (above != open.end()) {
                result[above->Index].Height += height;
                next.push_back(*above);
            } else {
                const int left = first * TileSize;
                result.push_back({left, top, std::min((last + 1) * TileSize, FWidth) - left, height});
                next.push_back({first, last, result.size() - 1});
            }
        }
        std::swap(open, next);
    }
    return result;
}

} // namespace saver
