// The preview's model: its host from the command line, the frame cycle and where the sprite lands.
#include "saver/Preview.h"

#include <gtest/gtest.h>

namespace saver {
namespace {

// Takes the sheet of the kind the preview draws from every loaded sheet.
TSpriteSheet SheetKind2() {
    return LoadSpriteSheets()[TfrmPreview::SpriteKind];
}

TEST(Preview, LoadReadsTheHostAndStartsWatchingIt) {
    TfrmPreview form(SheetKind2());
    EXPECT_FALSE(form.Timer1Enabled());
    // Load reads the number after "/p" as the host window's handle and turns on the timer that
    // watches the host.
    EXPECT_EQ(form.Load("/p 1234"), std::optional<TWindowHandle>(1234));
    EXPECT_TRUE(form.Timer1Enabled());
    TfrmPreview none(SheetKind2());
    // A host that is not a number gives no handle and leaves the watch timer off.
    EXPECT_FALSE(none.Load("/p abc"));
    EXPECT_FALSE(none.Timer1Enabled());
}

TEST(Preview, FramesCycleThroughTwentyThreeDrawnAtTheirPlaceOnTheDesktopColour) {
    const TSpriteSheet sheet = SheetKind2();
    TfrmPreview form(sheet);
    // The host here is written with a capital P, no space and in hex.
    form.Load("/P0x400001");
    const std::uint32_t desktop = ColorToPixel(DesktopColor);
    for (int tick = 0; tick < 25; ++tick) {
        // PreviewFrame is the frame the next Timer2 draws. It runs from 1 to 23 and then starts
        // again at 1.
        const int frame = tick % 23; // frames 1..23 drawn in turn, then 1 again
        EXPECT_EQ(form.PreviewFrame(), frame + 1);
        form.Timer2();
        const TFrameBuffer& image = form.Image();
        ASSERT_EQ(image.Width(), 186);
        ASSERT_EQ(image.Height(), 186);
        TFrameBuffer expected(186, 186, desktop);
        // Frame f is the 60 x 70 rectangle at x = f * 60 of the sheet. It is drawn at (45, 15) on
        // the 186 x 186 image: the mask is ANDed first, then the sprite is ORed.
        const TRect rect{frame * 60, 0, 60, 70};
        expected.Blit(45, 15, sheet.Mask, rect, TRasterOp::SrcAnd);
        expected.Blit(45, 15, sheet.Sprite, rect, TRasterOp::SrcPaint);
        ASSERT_EQ(image, expected) << "tick " << tick;
        long outside = 0, inside = 0;
        for (int y = 0; y < 186; ++y)
            for (int x = 0; x < 186; ++x) {
                // The drawn rectangle covers x 45..104 and y 15..84.
                const bool inRect = x >= 45 && x < 105 && y >= 15 && y < 85;
                if (image.Pixel(x, y) != desktop) ++(inRect ? inside : outside);
            }
        EXPECT_EQ(outside, 0) << "tick " << tick;
        EXPECT_GT(inside, 300) << "the Boppler is drawn, tick " << tick;
    }
}

TEST(Preview, HostNoLongerVisibleEndsTheProgram) {
    TfrmPreview form(SheetKind2());
    form.Load("/p 5");
    int exits = 0;
    form.OnExit = [&] { ++exits; };
    // Timer1 is told whether the host is still visible. Only false calls OnExit, and it calls it
    // once.
    form.Timer1(true);
    EXPECT_EQ(exits, 0);
    form.Timer1(false);
    EXPECT_EQ(exits, 1);
}

} // namespace
} // namespace saver
