// Composing the logos: backgrounds, colour shades, fitting the texts and drawing them.
#include "FormFixture.h"
#include "randomizer/SystemColors.h"

#include <climits>

namespace zephrix::test {
namespace {

using pg::RGB;

// Each case gives two colours, a background kind and rows whose colour is checked at both edges,
// so each such row is one colour across. Kind 1 runs from color1 at row 0 toward color2. For
// example, a blue of 128 down to black is 64 at row 200 and 1 at row 399. Kind 0 fills one colour,
// and kind -1 leaves black.
TEST_F(FormTest, GradientAndSingleColourBackgrounds) {
    TfmZephrix& form = CreatedForm();
    struct Case {
        TColor color1, color2;
        int kind;
        std::vector<std::pair<int, pg::TRGB>> rows;
    };
    const Case cases[] = {
        {int(RGB(0, 0, 128)), 0, 1, {{0, RGB(0, 0, 128)}, {200, RGB(0, 0, 64)}, {399, RGB(0, 0, 1)}}},
        {int(RGB(0, 128, 128)), int(RGB(0, 128, 0)), 1, {{200, RGB(0, 128, 64)}, {399, RGB(0, 128, 1)}}},
        {int(RGB(10, 20, 30)), int(RGB(10, 20, 30)), 1, {{0, RGB(10, 20, 30)}, {399, RGB(10, 20, 30)}}},
        {int(RGB(200, 100, 50)), 0, 0, {{0, RGB(200, 100, 50)}, {399, RGB(200, 100, 50)}}},
        {int(0x80000001), 0, 0, {{7, RGB(0, 128, 128)}}}, // the desktop's system colour
        {int(RGB(1, 1, 1)), 0, -1, {{0, 0}, {399, 0}}},
    };
    for (const auto& c : cases) {
        // The fields are the target image, the two colours, the picture file and the kind.
        TBackOptions o{form.FirstBack.get(), c.color1, c.color2, "", c.kind};
        form.DrawBackground(o);
        for (auto [y, color] : c.rows) {
            EXPECT_EQ(form.FirstBack->GetPixel(0, y), color) << "kind " << c.kind << " row " << y;
            EXPECT_EQ(form.FirstBack->GetPixel(639, y), color) << "kind " << c.kind << " row " << y;
        }
    }
}

// A 320 x 200 picture, red on its left half and blue on its right, is stretched over the 640 x 400
// logo. Pixel (300, 399) maps to about source x 150, which is below 160 and so red. A missing file
// leaves black and raises nothing.
TEST_F(FormTest, APictureFillsTheWholeLogoAndAMissingOneLeavesBlack) {
    pg::TPixelGraphic picture;
    picture.SetSize(320, 200, pg::pf24Bit);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) picture.SetPixel(x, y, x < 160 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    picture.SaveToFile(Prog("picture.bmp"));
    TfmZephrix& form = CreatedForm();
    form.DrawBackground({form.LastBack.get(), 0, 0, Prog("picture.bmp"), 2});
    EXPECT_EQ(form.LastBack->GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(form.LastBack->GetPixel(639, 399), RGB(0, 0, 255));
    EXPECT_EQ(form.LastBack->GetPixel(300, 399), RGB(255, 0, 0));
    form.DrawBackground({form.LastBack.get(), 0, 0, Prog("missing.bmp"), 2});
    EXPECT_EQ(form.LastBack->GetPixel(0, 0), 0u);
    EXPECT_EQ(form.LastBack->GetPixel(639, 399), 0u);
}

TEST_F(FormTest, JpegAndPngPicturesAreBackgroundsToo) {
    pg::TPixelGraphic picture;
    picture.SetSize(320, 200, pg::pf24Bit);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) picture.SetPixel(x, y, x < 160 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    TfmZephrix& form = CreatedForm();
    // Lossy formats alter colours slightly, so each channel may differ by up to 8.
    const auto near = [](pg::TRGB a, pg::TRGB b) {
        return std::abs(pg::GetRValue(a) - pg::GetRValue(b)) <= 8 &&
               std::abs(pg::GetGValue(a) - pg::GetGValue(b)) <= 8 &&
               std::abs(pg::GetBValue(a) - pg::GetBValue(b)) <= 8;
    };
    for (const char* name : {"picture.png", "picture.jpg", "picture.jpeg", "picture.jif"}) {
        picture.SaveToFile(Prog(name));
        form.DrawBackground({form.LastBack.get(), 0, 0, Prog(name), 2});
        EXPECT_TRUE(near(form.LastBack->GetPixelColor(0, 0), RGB(255, 0, 0))) << name;
        EXPECT_TRUE(near(form.LastBack->GetPixelColor(639, 399), RGB(0, 0, 255))) << name;
    }
}

// With 80, each channel moves 80% of the way toward 255 by integer division: 128 + 127*80/100 =
// 229. With -80, it moves toward 0: 128 - 128*80/100 = 26, and 255 gives 51.
TEST(ShadeColor, LightAndDarkShades) {
    struct Case {
        pg::TRGB color, light, dark;
    };
    const Case cases[] = {
        {RGB(0, 255, 0), RGB(204, 255, 204), RGB(0, 51, 0)},
        {RGB(255, 255, 0), RGB(255, 255, 204), RGB(51, 51, 0)},
        {RGB(128, 0, 0), RGB(229, 204, 204), RGB(26, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TfmZephrix::ShadeColor(TColor(c.color), 80), c.light);
        EXPECT_EQ(TfmZephrix::ShadeColor(TColor(c.color), -80), c.dark);
    }
}

TEST(FitTexts, ShrinksBothTextsTogetherUntilTheyFit) {
    TLogoOptions o;
    o.Count = 2;
    o.Font1.Size = 20;
    o.Font2.Size = 14;
    const auto twelvePerPoint = [](const TFontOptions& f, std::string_view, int) {
        return TTextSize{12 * f.Size, 0};
    };
    // Heights are 12 pixels per point, and two texts must total at most 350. Both sizes drop one
    // point a step: 18 and 12 give 360, too high, while 17 and 11 give 336. The pair is then
    // centred in 390: (390 - 336) / 2 = 27.
    const TFittedTexts fit = FitTexts(o, twelvePerPoint);
    EXPECT_EQ(fit.Size1, 17);
    EXPECT_EQ(fit.Size2, 11);
    EXPECT_EQ(fit.Top, (390 - 204 - 132) / 2);
}

TEST(FitTexts, PlacesOneTextAndStopsAtOnePoint) {
    const auto hundred = [](const TFontOptions&, std::string_view, int) { return TTextSize{100, 0}; };
    // With a 100-pixel text, position 0 lies 20 from the top, 1 is centred at (400 - 100) / 2 =
    // 150, and 2 ends 20 above the bottom at 280. Any other value, such as -1, is centred too.
    const std::pair<int, int> positions[] = {{0, 20}, {1, 150}, {2, 280}, {-1, 150}};
    for (auto [position, top] : positions) {
        TLogoOptions o;
        o.Font1.Size = 18;
        o.Position = position;
        EXPECT_EQ(FitTexts(o, hundred).Top, top) << position;
        EXPECT_EQ(FitTexts(o, hundred).Size1, 18);
    }
    TLogoOptions huge;
    huge.Font1.Size = 30;
    huge.Font2.Size = 25;
    huge.Count = 2;
    const TFittedTexts fit = FitTexts(huge, [](const TFontOptions&, std::string_view, int) {
        return TTextSize{1000, 0};
    });
    // Nothing fits, so both sizes drop together until the second reaches one point: 25 to 1 is 24
    // steps, taking 30 to 6.
    EXPECT_EQ(fit.Size1, 6);
    EXPECT_EQ(fit.Size2, 1);
}

TEST(FitTexts, AsksForAFullHeightOnlyAtTheSizeItKeeps) {
    for (const int count : {1, 2}) {
        TLogoOptions o;
        o.Count = count;
        o.Font1.Size = o.Font2.Size = 4;
        std::vector<std::pair<int, int>> asked; // size and limit of each measure
        FitTexts(o, [&](const TFontOptions& f, std::string_view, int limit) {
            asked.emplace_back(f.Size, limit);
            return TTextSize{5000, 0}; // never fits
        });
        const int max = count == 1 ? 360 : 350;
        std::vector<std::pair<int, int>> expected;
        // Each size from 4 down to 1 is measured once per text. The limit is the allowed height,
        // 360 for one text or 350 for two, except at one point, where INT_MAX asks for the full
        // height.
        for (int size = 4; size >= 1; --size)
            for (int text = 0; text < count; ++text) expected.emplace_back(size, size == 1 ? INT_MAX : max);
        EXPECT_EQ(asked, expected) << count;
    }
}

TEST(FitTexts, AWordTooWideShrinksItsTextThenIsBrokenAtEightPoints) {
    // A word of `perPoint` pixels per point; a text told to break its words is 600 wide at most.
    struct Case {
        const char* name;
        int count, size1, size2, perPoint1, perPoint2;
        int fitted1, fitted2;
        bool breaks1, breaks2;
    };
    // A word may be 600 pixels wide. At 40 per point it fits at 15 points (600 / 40). At 100 per
    // point it would need 6, but breaking starts at 8. The last case shrinks both texts until the
    // second reaches 8 (12 to 10 and 10 to 8), and then only that one breaks.
    const Case cases[] = {
        {"shrinks until the word fits", 1, 18, 0, 40, 0, 15, 0, false, false},
        {"breaks at eight points", 1, 18, 0, 100, 0, 8, 0, true, false},
        {"a size below eight breaks at once", 1, 6, 0, 200, 0, 6, 0, true, false},
        {"fits as it is", 1, 18, 0, 10, 0, 18, 0, false, false},
        {"two texts shrink together for one word", 2, 20, 14, 10, 50, 18, 12, false, false},
        {"only the text with the word breaks", 2, 12, 10, 10, 100, 10, 8, false, true},
    };
    for (const Case& c : cases) {
        TLogoOptions o;
        o.Count = c.count;
        o.Font1.Size = c.size1;
        o.Font2.Size = c.size2;
        o.Text1 = "one";
        o.Text2 = "two";
        const TFittedTexts fit = FitTexts(o, [&](const TFontOptions& f, std::string_view text, int) {
            const int perPoint = text == "one" ? c.perPoint1 : c.perPoint2;
            return TTextSize{30, f.BreakWords ? std::min(600, perPoint * f.Size) : perPoint * f.Size};
        });
        EXPECT_EQ(fit.Size1, c.fitted1) << c.name;
        EXPECT_EQ(fit.BreakWords1, c.breaks1) << c.name;
        if (c.count == 2) {
            EXPECT_EQ(fit.Size2, c.fitted2) << c.name;
            EXPECT_EQ(fit.BreakWords2, c.breaks2) << c.name;
        }
    }
}

// Rows that hold text pixels of `color` in a composed logo.
std::pair<int, int> RowsWith(const pg::TPixelGraphic& image, pg::TRGB color) {
    // Gives -1 for both when no pixel has the colour.
    int first = -1, last = -1;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.GetPixel(x, y) == color) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

TEST_F(FormTest, AOneLineTextIsCentredVertically) {
    TfmZephrix& form = CreatedForm();
    form.edFirst.SetText("Centred");
    form.ChangesFirst();
    // Arial at 18 points measures 27 pixels high, so a centred line must lie within rows (400 -
    // 27) / 2 = 186 to 212.
    const int h = form.MeasureText(*form.FirstLogo, TFontOptions{"Arial", 18, 0, false, false}, "Centred");
    EXPECT_EQ(h, 27);
    const auto [first, last] = RowsWith(*form.FirstLogo, RGB(0, 255, 0)); // the default text colour
    const int top = (400 - h) / 2;
    EXPECT_GE(first, top);
    EXPECT_LT(last, top + h);
    EXPECT_GT(last - first, 10);
}

TEST_F(FormTest, TwoLinesAreDrawnForACrLfAndTheShadowLiesBelowRight) {
    TfmZephrix& form = CreatedForm();
    const int one = form.MeasureText(*form.FirstLogo, TFontOptions{"Arial", 18, 0, false, false}, "Line");
    EXPECT_EQ(form.MeasureText(*form.FirstLogo, TFontOptions{"Arial", 18, 0, false, false}, "Line\r\nLine"),
              2 * one);
    form.FirstLogo->SetBackGroundColor(RGB(0, 0, 0));
    form.FirstLogo->Clear();
    // Draws white "I" at top 100 with effect 1 and a red shadow offset two pixels down and right.
    form.DrawLogoText(*form.FirstLogo, TFontOptions{"Arial", 18, TColor(RGB(255, 255, 255)), false, false},
                      TColor(RGB(255, 0, 0)), 100, 1, "I");
    // Where the shadow shows, the pixel two up and two left belongs to the text.
    int shadows = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            if (form.FirstLogo->GetPixel(x, y) == RGB(255, 0, 0)) {
                ++shadows;
                EXPECT_NE(form.FirstLogo->GetPixel(x - 2, y - 2), RGB(0, 0, 0)) << x << "," << y;
            }
    EXPECT_GT(shadows, 10);
}

// Columns that hold text pixels of `color` in a composed logo.
std::pair<int, int> ColumnsWith(const pg::TPixelGraphic& image, pg::TRGB color) {
    // Gives INT_MAX and -1 when no pixel has the colour, so the assertion below then fails.
    int first = INT_MAX, last = -1;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.GetPixel(x, y) == color) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(FormTest, AWordWiderThanTheLogoIsMadeSmallerOrBrokenButNeverCut) {
    TfmZephrix& form = CreatedForm();
    // The cases are a long word, an address without blanks and a script written without spaces.
    // None has a place to wrap, so each must be shrunk or broken.
    const std::string cases[] = {
        "Pneumonoultramicroscopicsilicovolcanoconiosis",
        "https://example.invalid/a/very/long/address/that/has/no/blank/in/it/at/all/and/goes/on/and/on/"
        "until/it/is/far/too/wide/for/the/logo/even/at/a/small/size/index.html",
        "คอมพิวเตอร์กำลังปิดเครื่องกรุณารอสักครู่คอมพิวเตอร์กำลังปิดเครื่อง",
    };
    for (const std::string& text : cases) {
        form.edFirst.SetText(text);
        form.ChangesFirst();
        const auto [first, last] = ColumnsWith(*form.FirstLogo, RGB(0, 255, 0));
        ASSERT_LE(first, last) << text;
        // Nothing reaches the edges of the text box, where a cut word would end.
        EXPECT_GT(first, 20) << text;
        EXPECT_LT(last, 619) << text;
    }
}

} // namespace
} // namespace zephrix::test
