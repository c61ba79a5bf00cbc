// Sprite placement, movement with the wrap rules, auto-populate, drawing and the mouse rules.
#include "saver/Sprites.h"

#include "SaverTestSupport.h"
#include "saver/ScreenSave.h"

#include <gtest/gtest.h>

namespace saver {
namespace {

using test::TFixedClock;
using test::TScriptedRandom;

// A count of 5 gives 6 sprites, one more than the count. Sprite i is of kind (i + 1) % 4.
TEST(SpritePlacement, KindsRunOneTwoThreeZeroAndOneMoreThanTheCount) {
    TScriptedRandom random({0.5});
    const auto sprites = PlaceSprites(5, 800, 600, random);
    ASSERT_EQ(sprites.size(), 6u);
    const std::int16_t kinds[] = {1, 2, 3, 0, 1, 2};
    for (std::size_t i = 0; i < sprites.size(); ++i) EXPECT_EQ(sprites[i].Kind, kinds[i]) << i;
}

TEST(SpritePlacement, RandomNumbersMapOntoTheFullRanges) {
    struct Case {
        double R;
        SpriteState Expected; // Kind, DX, DY, X, Y, Frame of sprite 0 (kind 1, 8 frames)
    };
    // The expected values fit DX = floor(7r) - 3, X = round(800r), Y = round(600r) and Frame =
    // floor(8r) + 1. For r = 0.25, for example, that gives DX -2, X 200, Y 150 and frame 3. For r
    // = 0.999999, X is 799.9992, which rounds to 800.
    for (const Case& c : {Case{0.0, {1, -3, -3, 0, 0, 1}}, Case{0.999999, {1, 3, 3, 800, 600, 8}},
                          Case{0.5, {1, 0, 0, 400, 300, 5}}, Case{0.25, {1, -2, -2, 200, 150, 3}}}) {
        TScriptedRandom random({c.R});
        EXPECT_EQ(PlaceSprites(0, 800, 600, random)[0], c.Expected) << "r = " << c.R;
    }
    TScriptedRandom ordered({0.1, 0.2, 0.3, 0.4, 0.9});
    // Each sprite draws five numbers. In order: 0.1 * 800 = 80, 0.2 * 600 = 120, floor(2.1) - 3 =
    // -1, floor(2.8) - 3 = -1, floor(7.2) + 1 = 8.
    EXPECT_EQ(PlaceSprites(0, 800, 600, ordered)[0], (SpriteState{1, -1, -1, 80, 120, 8}))
        << "r1 X, r2 Y, r3 DX, r4 DY, r5 Frame";
}

TEST(SpritePlacement, FractionalAndNegativeCounts) {
    TScriptedRandom random({0.5});
    // 2.5 rounds to the even 2, so 2 + 1 = 3 sprites. 2.6 rounds to 3, so 4 sprites, but only the
    // indices up to 2.6 are placed.
    EXPECT_EQ(PlaceSprites(2.5, 800, 600, random).size(), 3u) << "2.5 rounds to 2";
    const auto sprites = PlaceSprites(2.6, 800, 600, random);
    ASSERT_EQ(sprites.size(), 4u);
    EXPECT_EQ(sprites[3].Frame, 0) << "index 3 is above 2.6 and stays unplaced";
    // A negative count gives no sprites at all.
    EXPECT_TRUE(PlaceSprites(-4, 800, 600, random).empty());
}

// Each frame is the part of its sheet's rectangle that shows (a white mask over black shows
// nothing), in an image of its own; a sheet narrower than its frames, or a mask smaller than its
// sheet, leaves only the part both hold.
TEST(SpriteFrames, EachFrameIsThePartOfItsSheetsRectangleThatShows) {
    TSpriteSheets sheets;
    for (std::size_t k = 0; k < std::size_t(SpriteKinds); ++k) {
        const int w = FrameWidth[k] * FrameCount[k], h = FrameHeight[k];
        sheets[k] = {TFrameBuffer(w, h), TFrameBuffer(w, h)};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Each sprite pixel carries its kind, x and y, so every pixel is distinct. The
                // mask's x * 7 + y is neither pure black nor pure white, so it counts as showing.
                sheets[k].Sprite.SetPixel(x, y, std::uint32_t(k << 24 | x << 8 | y));
                sheets[k].Mask.SetPixel(x, y, std::uint32_t(x * 7 + y));
            }
    }
    // Makes one pixel see-through: black in the sheet under white in the mask.
    auto seeThrough = [&](std::size_t k, int x, int y) {
        sheets[k].Sprite.SetPixel(x, y, 0xFF000000u);
        sheets[k].Mask.SetPixel(x, y, 0xFFFFFFFFu);
    };
    // Kind 1, frame 1: its first two columns and last row show nothing, but a white mask over a
    // coloured pixel (at 2, 0) does.
    for (int y = 0; y < FrameHeight[1]; ++y) seeThrough(1, 0, y), seeThrough(1, 1, y);
    for (int x = 0; x < FrameWidth[1]; ++x) seeThrough(1, x, FrameHeight[1] - 1);
    // This sprite pixel is not black, so it still shows under the white mask. That keeps the
    // frame's left edge at column 2.
    sheets[1].Mask.SetPixel(2, 0, 0xFFFFFFFFu);
    // Kind 0, frame 2 shows nothing at all.
    for (int y = 0; y < FrameHeight[0]; ++y)
        for (int x = FrameWidth[0]; x < 2 * FrameWidth[0]; ++x) seeThrough(0, x, y);
    // Kind 2's sheet holds three full frames and 10 more columns. Frame 4 is therefore 10 wide and
    // frame 5 is empty.
    sheets[2].Sprite = TFrameBuffer(FrameWidth[2] * 3 + 10, FrameHeight[2]); // 3 frames and a bit
    // Kind 3's mask is 4 rows shorter than its sheet, so its frames are 4 rows shorter as well.
    sheets[3].Mask = TFrameBuffer(FrameWidth[3] * FrameCount[3], FrameHeight[3] - 4);

    const TSpriteFrames frames = CutFrames(sheets);
    struct Shown {
        std::size_t Kind;
        int Frame, Left, Top, Width, Height;
    };
    // Kind 1 frame 1 loses its two blank columns and its blank last row. Kind 0 frame 2 shows
    // nothing, so it is 0 x 0.
    for (const Shown& c : {Shown{1, 1, 2, 0, FrameWidth[1] - 2, FrameHeight[1] - 1},
                           Shown{1, 2, 0, 0, FrameWidth[1], FrameHeight[1]},
                           Shown{0, 1, 0, 0, FrameWidth[0], FrameHeight[0]}, Shown{0, 2, 0, 0, 0, 0}}) {
        ASSERT_EQ(frames[c.Kind].size(), std::size_t(FrameCount[c.Kind]));
        const TSpriteFrame& frame = frames[c.Kind][std::size_t(c.Frame - 1)];
        EXPECT_EQ(frame.Left, c.Left) << c.Kind << "/" << c.Frame;
        EXPECT_EQ(frame.Top, c.Top) << c.Kind << "/" << c.Frame;
        ASSERT_EQ(frame.Sprite.Width(), c.Width) << c.Kind << "/" << c.Frame;
        ASSERT_EQ(frame.Mask.Height(), c.Height) << c.Kind << "/" << c.Frame;
        // FrameRect gives the frame's place in the sheet. The trimmed image starts Left columns
        // and Top rows into that rectangle.
        const TRect r = FrameRect({std::int16_t(c.Kind), 0, 0, 0, 0, std::int16_t(c.Frame)});
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) {
                const int sx = r.Left + c.Left + x, sy = c.Top + y;
                ASSERT_EQ(frame.Sprite.Pixel(x, y), sheets[c.Kind].Sprite.Pixel(sx, sy)) << c.Kind << c.Frame;
                ASSERT_EQ(frame.Mask.Pixel(x, y), sheets[c.Kind].Mask.Pixel(sx, sy)) << c.Kind << c.Frame;
            }
    }
    const int widths[] = {FrameWidth[2], FrameWidth[2], FrameWidth[2], 10, 0};
    for (std::size_t f = 0; f < std::size(widths); ++f)
        EXPECT_EQ(frames[2][f].Sprite.Width(), widths[f]) << f;
    EXPECT_EQ(frames[3][0].Sprite.Height(), FrameHeight[3] - 4);
}

TEST(SpriteMovement, WrapRulesInTheirOrder) {
    struct Case {
        const char* Name;
        SpriteState Before;
        SpriteState After;
    };
    // The move comes first, then the wrap tests. A sprite far enough past the left or top edge
    // jumps to the screen's width or height: -35 - 3 = -38 wraps, while -31 - 3 = -34 stays. Past
    // the right or bottom edge it jumps to a negative start: 800 + 2 = 802 goes to -60, while 798
    // + 2 = 800 stays. The frame steps every tick, even for a still sprite, and goes back to 1
    // after the kind's last frame.
    const Case cases[] = {
        {"left past a full frame", {0, -3, 0, -35, 10, 1}, {0, -3, 0, 800, 10, 2}},
        {"left within a frame stays", {0, -3, 0, -31, 10, 5}, {0, -3, 0, -34, 10, 1}},
        {"right edge", {1, 2, 0, 800, 10, 8}, {1, 2, 0, -60, 10, 1}},
        {"exactly at the right edge stays", {1, 2, 0, 798, 10, 3}, {1, 2, 0, 800, 10, 4}},
        {"down", {2, 0, 3, 5, 599, 23}, {2, 0, 3, 5, -70, 1}},
        {"up", {3, 0, -3, 5, -73, 6}, {3, 0, -3, 5, 600, 1}},
        {"both axes", {3, -1, -2, -53, -74, 2}, {3, -1, -2, 800, 600, 3}},
        {"standing still", {1, 0, 0, 100, 100, 7}, {1, 0, 0, 100, 100, 8}},
    };
    for (const Case& c : cases) {
        SpriteState s = c.Before;
        AdvanceSprite(s, 800, 600);
        EXPECT_EQ(s, c.After) << c.Name;
    }
}

class ScreenSaveTest : public test::SettingsFixture {
protected:
    // Builds a saver of the given size from the loaded sheets and the fixture's own random and
    // clock sources.
    TfrmScreenSave Make(int width = 200, int height = 150) {
        return TfrmScreenSave(width, height, LoadSpriteSheets(), FRandom, FClock);
    }
    // Twelve values, so successive sprites draw different numbers.
    TScriptedRandom FRandom{{0.13, 0.71, 0.05, 0.93, 0.42, 0.88, 0.27, 0.64, 0.51, 0.36, 0.02, 0.99}};
    TFixedClock FClock;
};

TEST_F(ScreenSaveTest, DefaultsGiveFiftyOneSpritesAndFiftyDrawn) {
    auto form = Make();
    // With the default 50 Bopplers there are 51 sprites, and a count of 50 are drawn.
    form.Load(0);
    EXPECT_EQ(form.Sprites().size(), 51u);
    EXPECT_EQ(form.SpriteCount(), 50);
    EXPECT_FALSE(form.PopulateTimerEnabled());
    EXPECT_FALSE(form.ClockLabel().Visible);
    EXPECT_EQ(form.ScreenWidthPx(), 200);
    EXPECT_EQ(form.ScreenHeightPx(), 150);
    const auto last = form.Sprites()[50];
    form.AnimationTick();
    EXPECT_EQ(form.Sprites()[50], last) << "sprite 50 is not drawn, so it does not move";
    // Sprite 49 is below the count, so it has been placed and its frame is not 0.
    EXPECT_NE(form.Sprites()[49].Frame, 0);
}

TEST_F(ScreenSaveTest, OneBopplerIsOneSpriteOfKindOne) {
    WriteSetting(Setting::Bopplers, "1");
    auto form = Make();
    form.Load(1);
    // A black background, so every non-black pixel belongs to the sprite.
    form.SetBackgroundColor(0);
    ASSERT_EQ(form.Sprites()[0].Kind, 1);
    // Kind 1, standing still at (10, 20), on frame 1.
    form.Sprites()[0] = {1, 0, 0, 10, 20, 1};
    form.AnimationTick();
    std::size_t opaque = 0;
    for (std::uint32_t p : form.Image().Pixels()) opaque += p != 0xFF000000u;
    EXPECT_GT(opaque, 300u) << "one 60 x 70 Boppler shows on black";
    TFrameBuffer outside = form.Image();
    // Blacks out the sprite's 60 x 70 rectangle. What is left must be as black as the rest of the
    // image.
    outside.Blit(10, 20, TFrameBuffer(60, 70, 0xFF000000u), {0, 0, 60, 70}, TRasterOp::SrcCopy);
    EXPECT_EQ(outside, TFrameBuffer(200, 150, 0xFF000000u)) << "nothing outside its frame";
}

TEST_F(ScreenSaveTest, ZeroBopplersDrawOnlyTheBackground) {
    WriteSetting(Setting::Bopplers, "0");
    auto form = Make();
    form.Load(1);
    form.SetBackgroundColor(255);
    form.AnimationTick();
    // A colour holds red in its low byte, while the pixel holds red in bits 16 to 23. So 255
    // becomes 0xFFFF0000.
    EXPECT_EQ(form.Image(), TFrameBuffer(200, 150, 0xFFFF0000u)) << "BG_Color 255 is pure red";
}

TEST_F(ScreenSaveTest, AutoPopulateCyclesTheCount) {
    struct Case {
        const char* Count;
        std::vector<double> Sequence; // SpriteCount after each populate tick
    };
    // With auto-populate on, the count starts at 1. Each populate tick adds one until it reaches
    // Bopplers, and the next tick goes back to 1: with 3 that gives 2, 3, 1. With 0 or 1 it stays
    // at 1.
    for (const Case& c : {Case{"3", {2, 3, 1, 2, 3, 1}}, Case{"0", {1, 1, 1}}, Case{"1", {1, 1}}}) {
        WriteSetting(Setting::Bopplers, c.Count);
        WriteSetting(Setting::AutoPop, "1");
        auto form = Make();
        form.Load(0);
        EXPECT_TRUE(form.PopulateTimerEnabled());
        EXPECT_EQ(form.SpriteCount(), 1);
        EXPECT_EQ(form.MaxSprites(), std::stoi(c.Count));
        for (double expected : c.Sequence) {
            form.PopulateTick();
            EXPECT_EQ(form.SpriteCount(), expected) << "Bopplers " << c.Count;
        }
    }
}

// Draws what a tick must show: the background, then every drawn sprite through its mask.
TFrameBuffer FullRedraw(const TFrameBuffer& background, const std::vector<SpriteState>& sprites, double count,
                        const TSpriteSheets& sheets) {
    TFrameBuffer image = background;
    // Draws index i only while i <= count - 1, so a count of 2.6 draws sprites 0, 1 and 2.
    for (std::size_t i = 0; i < sprites.size() && double(i) <= count - 1; ++i) {
        const auto& s = sprites[i];
        image.Blit(s.X, s.Y, sheets[std::size_t(s.Kind)].Mask, FrameRect(s), TRasterOp::SrcAnd);
        image.Blit(s.X, s.Y, sheets[std::size_t(s.Kind)].Sprite, FrameRect(s), TRasterOp::SrcPaint);
    }
    return image;
}

TEST_F(ScreenSaveTest, EveryTickEqualsAFullRedrawOnEachBackground) {
    WriteSetting(Setting::Bopplers, "12");
    WriteSetting(Setting::BG_ColorStart, "255");
    WriteSetting(Setting::BG_ColorEnd, "16711680");
    const auto sheets = LoadSpriteSheets();
    // Mode 0 copies the desktop picture to the top-left corner over button face. Mode 1 fills with
    // the colour. Mode 2 draws the gradient from BG_ColorStart to BG_ColorEnd. Mode 7 leaves the
    // button face as it is.
    for (const std::int16_t mode : std::initializer_list<std::int16_t>{0, 1, 2, 7}) {
        auto form = Make(120, 90); // small, so sprites wrap often
        form.Load(mode);
        TFrameBuffer desktop(100, 80, 0xFF123456u); // smaller than the screen: the rest is button face
        desktop.SetPixel(3, 4, 0xFFABCDEFu);
        TFrameBuffer background(120, 90, ColorToPixel(ButtonFaceColor));
        if (mode == 0) {
            form.SetBackgroundPicture(WrapBitmapAsPicture(desktop, std::nullopt));
            background.Blit(0, 0, desktop, {0, 0, 100, 80}, TRasterOp::SrcCopy);
        } else if (mode == 1) {
            form.SetBackgroundColor(0x00FF00);
            background.Fill(0xFF00FF00u);
        } else if (mode == 2) {
            form.SetBackgroundPicture(WrapBitmapAsPicture(desktop, std::nullopt));
            DrawGradient(background, ColorToRGB(255), ColorToRGB(16711680));
        }
        for (int tick = 0; tick < 80; ++tick) {
            const auto before = form.Sprites();
            form.AnimationTick();
            // The image shows the sprites where they stood before the tick moved them, so the
            // redraw uses the earlier states.
            ASSERT_EQ(form.Image(), FullRedraw(background, before, form.SpriteCount(), sheets))
                << "mode " << mode << " tick " << tick;
        }
    }
}

TEST_F(ScreenSaveTest, DrawingInTheHostsMemoryUnderItsLabelsWithAChangingCrowdEqualsAFullRedraw) {
    WriteSetting(Setting::Bopplers, "20");
    WriteSetting(Setting::AutoPop, "1");
    const auto sheets = LoadSpriteSheets();
    auto form = Make(120, 90);
    form.Load(1);
    form.SetBackgroundColor(0x00FF00);
    const TFrameBuffer background(120, 90, 0xFF00FF00u);
    std::vector<std::uint32_t> host(120 * 90, 0xFF000000u);
    form.AnimationTick();
    // DrawInto makes the saver draw straight into the host's buffer, so its image's pixels are
    // that buffer.
    form.DrawInto(host.data());
    ASSERT_EQ(form.Image().Pixels().data(), host.data());
    const TRect label{50, 40, 30, 10};
    for (int tick = 0; tick < 150; ++tick) {
        // Every third tick adds a sprite. The count climbs to 20 and starts again at 1.
        if (tick % 3 == 0) form.PopulateTick(); // 1 to 20 sprites, then back to 1
        const auto before = form.Sprites();
        form.AnimationTick();
        ASSERT_EQ(form.Image(), FullRedraw(background, before, form.SpriteCount(), sheets))
            << "tick " << tick;
        // The host lays a label over its copy and says so.
        for (int y = label.Top; y < label.Top + label.Height; ++y)
            std::fill_n(host.begin() + y * 120 + label.Left, label.Width, 0xFF0000FFu);
        // Overdrawn tells the saver which part of its image the host painted over. The next tick
        // must still match a full redraw, so that part has to be repainted.
        form.Overdrawn(label);
    }
}

TEST_F(ScreenSaveTest, ClockLabelSitsAHundredTwipsFromTheCornerAndFollowsTheTime) {
    WriteSetting(Setting::Clock, "1");
    auto form = Make(1920, 1080);
    form.Load(0);
    const TClockLabel& label = form.ClockLabel();
    EXPECT_TRUE(label.Visible);
    EXPECT_EQ(label.Text, "3:07:09 PM");
    // 1920 x 1080 pixels are 28800 x 16200 twips: left 27185, top 15785 twips.
    EXPECT_EQ(label.BoundsPx, (TRect{1812, 1052, 101, 21}));
    ASSERT_EQ(label.Image.Width(), 101);
    ASSERT_EQ(label.Image.Height(), 21);
    EXPECT_EQ(label.Image.Pixel(0, 0), 0xFF000000u) << "single border";
    EXPECT_EQ(label.Image.Pixel(100, 20), 0xFF000000u);
    // 0xC0C0C0 is the label's background, which shows wherever no text or border is drawn.
    EXPECT_EQ(label.Image.Pixel(2, 10), 0xFFC0C0C0u) << "control colour left of the centred text";
    std::size_t ink = 0;
    for (int y = 1; y < 20; ++y)
        for (int x = 1; x < 100; ++x) ink += label.Image.Pixel(x, y) != 0xFFC0C0C0u;
    EXPECT_GT(ink, 80u) << "the time is written in the label";

    const TFrameBuffer before = label.Image;
    // The next animation tick reads the clock again and redraws the label with the new time.
    FClock.Time = {0, 0, 1};
    form.AnimationTick();
    EXPECT_EQ(form.ClockLabel().Text, "12:00:01 AM");
    EXPECT_NE(form.ClockLabel().Image, before);
}

TEST(ClockText, TwelveHourTextWithoutLeadingZero) {
    struct Case {
        TLocalTime Time;
        const char* Text;
    };
    // The hour has no leading zero, and hour 0 and hour 12 are both shown as 12. Minutes and
    // seconds always have two digits.
    for (const Case& c :
         {Case{{15, 7, 9}, "3:07:09 PM"}, Case{{0, 0, 0}, "12:00:00 AM"}, Case{{12, 0, 0}, "12:00:00 PM"},
          Case{{11, 59, 59}, "11:59:59 AM"}, Case{{23, 5, 0}, "11:05:00 PM"}, Case{{1, 0, 0}, "1:00:00 AM"}})
        EXPECT_EQ(ClockText(c.Time), c.Text);
}

class MouseRules : public ScreenSaveTest {
protected:
    int FExits = 0;
    // Loads the saver in the given mode and counts each exit request in FExits.
    TfrmScreenSave Loaded(std::int16_t mode) {
        auto form = Make();
        form.Load(mode);
        form.OnRequestExit = [this] { ++FExits; };
        return form;
    }
};

TEST_F(MouseRules, JumpsBetweenConsecutiveEventsInTheCurrentUnit) {
    struct Step {
        double X, Y;
        int ExitsSoFar;
    };
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
    };
    // An exit needs a move of more than 200 units on either axis from the previous event: 1200 to
    // 999 is 201. An event at (0, 0) counts as no previous event. Halves round to the even
    // neighbour: 1200.5 gives 1200 and 1400.5 gives 1400, both exactly 200 on, but 1601.5 gives
    // 1602, which is 202 on.
    const Case cases[] = {
        {"first event only records", {{5000, 5000, 0}, {5100, 5100, 0}}},
        {"200 is no jump, 201 is", {{1000, 1000, 0}, {1200, 1000, 0}, {999, 1000, 1}}},
        {"vertical too", {{1000, 1000, 0}, {1000, 800, 0}, {1000, 1001, 1}}},
        {"slow walk never ends", {{100, 100, 0}, {300, 300, 0}, {500, 500, 0}, {700, 700, 0}}},
        {"rest at (0, 0) counts as first again", {{300, 300, 0}, {150, 150, 0}, {0, 0, 0}, {900, 900, 0}}},
        {"rounded half to even", {{1000, 1000, 0}, {1200.5, 1000, 0}, {1400.5, 1000, 0}, {1601.5, 1000, 1}}},
    };
    for (const Case& c : cases) {
        FExits = 0;
        auto form = Loaded(0);
        for (const Step& s : c.Steps) {
            form.MouseMove(s.X, s.Y);
            EXPECT_EQ(FExits, s.ExitsSoFar) << c.Name << " at " << s.X << "," << s.Y;
        }
    }
}

TEST_F(MouseRules, FourteenPixelsEndTheDesktopSaverButNotTheGradient) {
    auto desktop = Loaded(0);
    EXPECT_FALSE(desktop.PixelUnits());
    // In twips, pixel 50 is 750 and pixel 64 is 960. That is 210 apart, more than 200, so the
    // saver asks to exit.
    desktop.MouseMoveAtPixel(50, 50);
    desktop.MouseMoveAtPixel(64, 50); // 210 twips
    EXPECT_EQ(FExits, 1);
    EXPECT_EQ(desktop.LastX(), 960);

    FExits = 0;
    auto gradient = Loaded(2);
    gradient.AnimationTick(); // the first gradient switches the window to pixels
    EXPECT_TRUE(gradient.PixelUnits());
    gradient.MouseMoveAtPixel(50, 50);
    gradient.MouseMoveAtPixel(64, 50);
    // In pixels, 64 to 264 is exactly 200, which is no jump. 264 to 465 is 201, which is.
    gradient.MouseMoveAtPixel(264, 50);
    EXPECT_EQ(FExits, 0);
    gradient.MouseMoveAtPixel(465, 50);
    EXPECT_EQ(FExits, 1);
}

TEST_F(MouseRules, AnyKeyRequestsExit) {
    auto form = Loaded(1);
    // A key press asks to exit at once, with no threshold.
    form.KeyDown();
    EXPECT_EQ(FExits, 1);
}

} // namespace
} // namespace saver
