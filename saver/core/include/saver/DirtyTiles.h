// The part of a picture that changed, kept as a grid of small tiles: adding a rectangle costs only
// the tiles it touches, however many overlap, and the result is a short list of disjoint rectangles
// to send, each tile once.
#pragma once

#include "saver/FrameBuffer.h"

#include <vector>

namespace saver {

class TDirtyTiles {
public:
    static constexpr int TileSize = 8;

    TDirtyTiles(int width, int height);

    // Marks the rectangle (clipped to the picture) as changed.
    void Add(const TRect& r);
    // Disjoint rectangles covering every marked tile (cut to the picture's edges): runs of tiles
    // along a row, joined downwards while the run below has the same extent. Clears the marks.
    std::vector<TRect> Take();

private:
    int FWidth;
    int FHeight;
    int FColumns;
    int FRows;
    std::vector<unsigned char> FMarked;    // per tile
    std::vector<unsigned char> FRowMarked; // per row of tiles: whether any of its tiles is
};

} // namespace saver
