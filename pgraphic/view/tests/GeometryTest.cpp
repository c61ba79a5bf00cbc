// The view's geometry: the picture box for each stretch setting, the progress clocks, and when a
// paint image is needed.
#include "pgraphic/view/BoxArrangement.h"
#include "pgraphic/view/PaintThread.h"
#include "pgraphic/view/ProgressClock.h"

#include <gtest/gtest.h>

namespace pg::view {
namespace {

TEST(BoxArrangement, BoxForEachStretch) {
    struct TCase {
        TStretch Stretch;
        QSize Picture, Area;
        QRect Box;
        double Zoom;
        bool Center = false;
        double ZoomFactor = 1.0;
    };
    // A Zoom of -1 is expected where a mode that ignores the aspect ratio changes the picture's
    // size, and 1 where the picture keeps its own size. The KAR modes take the smaller side ratio:
    // for example, 100x50 in 320x200 gives min(3.2, 4) = 3.2 and a 320x160 box. A 640x400 picture
    // in 320x100 gives 0.25 and a 160x100 box. The LongerEdge modes scale by the longer edge, so
    // 160x40 goes to 320x80 at zoom 2. A centred 100x50 picture sits at ((320-100)/2, (200-50)/2)
    // = (110, 75). An empty picture or area gives an empty box with zoom 1.
    const TCase cases[] = {
        {sAlways, {640, 400}, {320, 200}, {0, 0, 320, 200}, -1},
        {sAlways, {10, 300}, {320, 200}, {0, 0, 320, 200}, -1},
        {sNeverKAR, {640, 400}, {320, 200}, {0, 0, 640, 400}, 1},
        {sNeverKAR, {100, 50}, {320, 200}, {110, 75, 100, 50}, 1, true},
        {sAlwaysKAR, {100, 50}, {320, 200}, {0, 0, 320, 160}, 3.2},
        {sAlwaysKAR, {640, 400}, {320, 100}, {0, 0, 160, 100}, 0.25},
        {sShrink, {640, 100}, {320, 200}, {0, 0, 320, 100}, -1},
        {sShrink, {100, 100}, {320, 200}, {0, 0, 100, 100}, 1},
        {sShrinkKAR, {640, 400}, {320, 200}, {0, 0, 320, 200}, 0.5},
        {sShrinkKAR, {100, 50}, {320, 200}, {0, 0, 100, 50}, 1},
        {sEnlarge, {100, 300}, {320, 200}, {0, 0, 320, 300}, -1},
        {sEnlargeKAR, {100, 50}, {320, 200}, {0, 0, 320, 160}, 3.2},
        {sEnlargeKAR, {640, 50}, {320, 200}, {0, 0, 640, 50}, 1},
        {sAlwaysLongerEdgeKAR, {100, 400}, {320, 200}, {0, 0, 50, 200}, 0.5},
        {sEnlargeShrinkLongerEdgeKAR, {160, 40}, {320, 200}, {0, 0, 320, 80}, 2},
        {sShrinkLongerEdgeKAR, {160, 40}, {320, 200}, {0, 0, 160, 40}, 1},
        {sEnlargeLongerEdgeKAR, {160, 40}, {320, 200}, {0, 0, 320, 80}, 2},
        {sZoomKAR, {100, 50}, {320, 200}, {0, 0, 150, 75}, 1.5, false, 1.5},
        {sAlways, {0, 0}, {320, 200}, {}, 1},
        {sAlways, {10, 10}, {0, 200}, {}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "stretch " << c.Stretch << " picture " << c.Picture.width() << "x"
                                        << c.Picture.height());
        // ZoomFactor stays 1.0 except in the sZoomKAR case, where 1.5 turns 100x50 into 150x75.
        const TBoxArrangement a = ArrangePicBox(c.Stretch, c.Picture, c.Area, c.ZoomFactor, c.Center);
        EXPECT_EQ(a.Box, c.Box);
        EXPECT_DOUBLE_EQ(a.Zoom, c.Zoom);
    }
}

TEST(ProgressClock, HandsTurnWithPercentAndStage) {
    struct TCase {
        int Clock, Percent;
        QPoint Hour, Minute;
    };
    // Points are hand tips relative to the clock's centre, with y growing downwards. The minute
    // hand reaches 7 pixels and the hour hand about 6. The stage sets the hour, so stage n starts
    // with the hour hand at n-1 o'clock: stage 4 starts at three.
    const TCase cases[] = {
        {1, 0, {0, -6}, {0, -7}},   // both hands at twelve
        {1, 25, {1, -6}, {7, 0}},   // a quarter: minute hand at three
        {2, 50, {4, -4}, {0, 7}},   // second stage, half way: hour hand at half past one
        {4, 0, {6, 0}, {0, -7}},    // fourth stage begins: hour hand at three
        {1, 100, {3, -5}, {0, -7}}, // one full turn of the minute hand moves the hour hand by an hour
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Clock << " " << c.Percent);
        const TClockHands hands = ClockHands(c.Clock, c.Percent);
        EXPECT_EQ(hands.Hour, c.Hour);
        EXPECT_EQ(hands.Minute, c.Minute);
    }
}

TEST(ProgressClock, PlacesInTheBox) {
    // The expected points fit a clock 15 pixels square. The middle clock sits at the box's corner
    // plus half the spare room, rounded down, for example 10 + (101-15)/2 = 53. Corner clocks sit
    // 5 pixels in from each edge, for example 10 + 101 - 5 - 15 = 91. A box 20 pixels wide takes
    // no clock, and the 100x200 box gets only the middle clock even with true.
    EXPECT_TRUE(ClockPlaces({0, 0, 20, 100}, true).isEmpty());
    EXPECT_EQ(ClockPlaces({0, 0, 21, 21}, true), QList<QPoint>{QPoint(3, 3)});
    EXPECT_EQ(ClockPlaces({0, 0, 100, 200}, true), QList<QPoint>{QPoint(42, 92)});
    EXPECT_EQ(ClockPlaces({10, 20, 101, 101}, false), QList<QPoint>{QPoint(53, 63)});
    EXPECT_EQ(ClockPlaces({10, 20, 101, 101}, true),
              (QList<QPoint>{{53, 63}, {15, 25}, {91, 25}, {15, 101}, {91, 101}}));
}

TEST(PaintImage, NeededWhenTheScreenCannotShowThePicture) {
    TPixelGraphic trueColor;
    trueColor.SetSize(64, 40, pf24Bit);
    TPixelGraphic gray;
    gray.SetSize(64, 40, pf8Bit);
    gray.SetPaletteIdent(pGray256);
    TPixelGraphic sys16;
    sys16.SetSize(64, 40, pf4Bit);
    sys16.SetPaletteIdent(pSys16);
    const QSize own(64, 40), other(320, 200);
    const TPaintSettings fast;
    TPaintSettings precise;
    precise.StretchMode = smPrecise;
    TPaintSettings sourcePalette;
    sourcePalette.Palette8BitSys8BitGraphic = pSource;
    TPaintSettings grayPalette;
    grayPalette.Palette8BitSys8BitGraphic = pGray256;
    TPaintSettings reduced;
    reduced.ReduceOnLoad = true;
    struct TCase {
        const char* Name;
        int Bits;
        const TPixelGraphic& Picture;
        QSize Box;
        const TPaintSettings& Settings;
        bool Outdated;
        bool Needed;
    };
    // The cases give these rules. True colour on a 24-bit display with the fast stretch mode needs
    // no image. A non-fast mode needs one only when the box differs from the picture's size. An
    // 8-bit palette picture on an 8-bit display needs one unless the palette setting is pSource or
    // matches the picture's own palette identity. ReduceOnLoad with nothing outdated needs none.
    // On 4 bits a pSys16 picture needs none, while a gray one does.
    const TCase cases[] = {
        {"true colour on true colour, drawing scales", 24, trueColor, other, fast, true, false},
        {"true colour on a palette display", 8, trueColor, own, fast, true, true},
        {"resampled for a non-fast stretch mode", 24, trueColor, other, precise, true, true},
        {"non-fast at the picture's own size", 24, trueColor, own, precise, true, false},
        {"palette picture on 8 bits, optimised palette", 8, gray, own, fast, true, true},
        {"palette picture on 8 bits, own palette", 8, gray, own, sourcePalette, true, false},
        {"palette picture on 8 bits, its own identity", 8, gray, own, grayPalette, true, false},
        {"reduced on load and not outdated", 8, gray, own, reduced, false, false},
        {"system colours on 4 bits", 4, sys16, own, fast, true, false},
        {"gray on 4 bits", 4, gray, own, fast, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PaintImageNeeded(c.Bits, c.Picture, c.Box, c.Settings, c.Outdated), c.Needed);
    }
}

} // namespace
} // namespace pg::view
