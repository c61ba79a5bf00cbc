// The changed part as disjoint rectangles: everything added is covered, nothing twice, little more.
#include "saver/DirtyTiles.h"

#include <gtest/gtest.h>

namespace saver {
namespace {

// Checks the rectangles from Take pixel by pixel against the rectangles added.
TEST(DirtyTiles, CoversEveryAddedPixelOnceWithinTheTilesTouched) {
    // T is the tile size of TDirtyTiles, used below to work out which tiles a rectangle touches.
    constexpr int W = 200, H = 150, T = TDirtyTiles::TileSize;
    struct Case {
        const char* Name;
        std::vector<TRect> Added;
        // An upper bound on how many rectangles Take may return for the case.
        std::size_t MostRects;
    };
    const Case cases[] = {
        {"nothing", {}, 0},
        {"one sprite, old and new place", {{30, 40, 60, 70}, {33, 38, 60, 70}}, 2},
        {"two apart", {{0, 0, 10, 10}, {150, 100, 40, 40}}, 2},
        {"cut at the edges", {{-20, -5, 50, 30}, {190, 140, 60, 60}}, 2},
        {"a crowd",
         {{5, 5, 60, 70}, {40, 20, 60, 70}, {90, 60, 53, 74}, {100, 70, 34, 45}, {0, 100, 200, 8}},
         20},
    };
    for (const Case& c : cases) {
        TDirtyTiles tiles(W, H);
        for (const TRect& r : c.Added) tiles.Add(r);
        const std::vector<TRect> rects = tiles.Take();
        EXPECT_LE(rects.size(), c.MostRects) << c.Name;
        // Counts how many returned rectangles cover each pixel.
        std::vector<int> cover(W * H, 0);
        for (const TRect& r : rects) {
            // Every rectangle must lie within the 200 x 150 surface, even for added ones that
            // reach past its edges.
            ASSERT_GE(r.Left, 0) << c.Name;
            ASSERT_GE(r.Top, 0) << c.Name;
            ASSERT_LE(r.Left + r.Width, W) << c.Name;
            ASSERT_LE(r.Top + r.Height, H) << c.Name;
            for (int y = r.Top; y < r.Top + r.Height; ++y)
                for (int x = r.Left; x < r.Left + r.Width; ++x) ++cover[y * W + x];
        }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                bool added = false;
                // A pixel counts as added when any added rectangle holds it; parts off the surface
                // are never visited.
                for (const TRect& r : c.Added)
                    added =
                        added || (x >= r.Left && x < r.Left + r.Width && y >= r.Top && y < r.Top + r.Height);
                // Tile indices by integer division; a rectangle starting left of or above 0 gives
                // an index of at most 0, so it touches from the first tile.
                const bool inTouchedTile = [&] {
                    for (const TRect& r : c.Added)
                        if (x / T >= r.Left / T && x / T <= (r.Left + r.Width - 1) / T &&
                            y / T >= r.Top / T && y / T <= (r.Top + r.Height - 1) / T)
                            return true;
                    return false;
                }();
                // No pixel may be covered twice, every added pixel exactly once, and nothing
                // outside the tiles the added rectangles touch.
                ASSERT_LE(cover[y * W + x], 1) << c.Name << " sends (" << x << ", " << y << ") twice";
                if (added) {
                    ASSERT_EQ(cover[y * W + x], 1) << c.Name << " misses (" << x << ", " << y << ")";
                }
                if (!inTouchedTile) {
                    ASSERT_EQ(cover[y * W + x], 0) << c.Name << " sends more than touched";
                }
            }
        // A second Take with nothing added in between returns nothing.
        EXPECT_TRUE(tiles.Take().empty()) << c.Name << ": taking clears the marks";
    }
}

} // namespace
} // namespace saver
