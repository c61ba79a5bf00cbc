// Formatted text with Liberation Sans at 18 points: heights, line breaks, centring and clipping.
#include "platform/TextLayout.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace platform {
namespace {

// The flags every helper lays out and draws with unless a test passes its own; measuring adds
// DT_CALCRECT on top of them.
constexpr unsigned kLogoFlags = DT_WORDBREAK | DT_CENTER | DT_NOPREFIX;

// One pixel as the draw callback reports it; the coverage byte is dropped.
struct TPoint {
    int x, y;
};

class TextLayout : public ::testing::Test {
protected:
    // Every helper uses this one face, so the widths and heights the tests compare all come from
    // the same metrics.
    TFontFace& Face() { return *FFace; }

    // With DT_CALCRECT and an empty callback nothing can be plotted, and DrawText answers the
    // height. The default box is 600 wide, the width the tests pass to LayoutText.
    int Measure(const std::string& text, TTextRect rect = {20, 0, 620, 400}) {
        return DrawText(Face(), text, rect, kLogoFlags | DT_CALCRECT, {});
    }

    // Keeps only each line's text, so tests compare plain code-point strings and ignore the
    // widths.
    std::vector<std::u32string> Lines(const std::string& text, int width = 600, unsigned flags = kLogoFlags) {
        std::vector<std::u32string> result;
        for (const TLayoutLine& line : LayoutText(Face(), text, width, flags)) result.push_back(line.Text);
        return result;
    }

    // Collects the plotted positions in the order DrawText plots them; the tests sort or scan
    // them, so order does not matter.
    std::vector<TPoint> Draw(const std::string& text, TTextRect rect) {
        std::vector<TPoint> points;
        DrawText(Face(), text, rect, kLogoFlags, [&](int x, int y, std::uint8_t) {
            points.push_back({x, y});
        });
        return points;
    }

    int WidthOf(const std::string& text) { return LayoutText(Face(), text, INT_MAX, kLogoFlags).at(0).Width; }

private:
    // Opened again for each test, because gtest builds a fresh fixture per test.
    std::shared_ptr<TFontFace> FFace = OpenFont({"Arial", 18});
};

TEST_F(TextLayout, HeightIsTheNumberOfLinesTimesTheLineHeight) {
    // Each line adds 27: one line gives 27, two give 54 and three give 81. Empty text lays out as
    // no lines at all.
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"One line", 27}, {"First line\r\nSecond line", 54}, {"One\r\nTwo\r\nThree", 81}};
    for (const auto& [text, height] : cases) {
        // A fresh box per case, since measuring moves its Bottom.
        TTextRect rect{20, 7, 620, 400};
        EXPECT_EQ(DrawText(Face(), text, rect, kLogoFlags | DT_CALCRECT, {}), height) << text;
        // Bottom becomes Top plus the height, not the height alone: two lines give 7 + 54 = 61.
        EXPECT_EQ(rect.Bottom, 7 + height) << text;
    }
}

TEST_F(TextLayout, LongSentencesBreakAtBlanksIntoLinesThatFitTheBox) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"Windows is shutting down.", 1},
        {"It is now safe to turn off your computer, but only after you have saved your work.", 2},
        {"If you can read this, the computer has already decided that today is not the day to finish "
         "anything at all, so go outside and enjoy the sunshine while it lasts.",
         3},
        {"Antidisestablishmentarianism", 1},
    };
    for (const auto& [text, count] : cases) {
        // LayoutText at 600 and Measure's box from 20 to 620 have the same width, so the line
        // count times 27 must match the measured height.
        const std::vector<TLayoutLine> lines = LayoutText(Face(), text, 600, kLogoFlags);
        ASSERT_EQ(lines.size(), count) << text;
        EXPECT_EQ(Measure(text), int(count) * 27) << text;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            EXPECT_LE(lines[n].Width, 600) << text;
            // Blanks at a break are dropped, so no line starts with one.
            EXPECT_NE(lines[n].Text.front(), U' ') << text;
            // Greedy: the next line's first word would not have fitted on this one.
            if (n + 1 < lines.size()) {
                const std::u32string next = lines[n + 1].Text;
                // This line, one blank and the next line's first word. When the next line is a
                // single word, find gives npos and substr takes all of it.
                const std::u32string joined = lines[n].Text + U" " + next.substr(0, next.find(U' '));
                int width = 0;
                // Sums each advance plus the kerning to the following character, with none after
                // the last. This is worked out apart from LayoutText's own measure.
                for (std::size_t i = 0; i < joined.size(); ++i)
                    width += Face().Advance(joined[i]) +
                             (i + 1 < joined.size() ? Face().Kerning(joined[i], joined[i + 1]) : 0);
                // Wider than 600 proves the break did not come too early.
                EXPECT_GT(width, 600) << text;
            }
        }
    }
}

TEST_F(TextLayout, BlanksAtABreakNeitherCountNorStartTheNextLine) {
    // The box is exactly as wide as "alpha beta", so that text fits with no room to spare.
    const int width = WidthOf("alpha beta");
    const std::vector<TLayoutLine> lines = LayoutText(Face(), "alpha beta     gamma", width, kLogoFlags);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Width, width);
    EXPECT_EQ(lines[1].Text, U"gamma");
    // One pixel narrower and the pair no longer fits, so it breaks at the single blank.
    EXPECT_EQ(Lines("alpha beta", width - 1), (std::vector<std::u32string>{U"alpha", U"beta"}));
}

TEST_F(TextLayout, CrLfLfAndCrEachForceABreak) {
    using L = std::vector<std::u32string>;
    // CR LF is one break, but LF then CR is two, which leaves an empty line between them. A break
    // at the end adds no empty line; a break at the start does.
    const std::pair<const char*, L> cases[] = {
        {"one\r\ntwo", L{U"one", U"two"}},
        {"one\ntwo", L{U"one", U"two"}},
        {"one\rtwo", L{U"one", U"two"}},
        {"one\r\n\r\ntwo", L{U"one", U"", U"two"}},
        {"one\n\rtwo", L{U"one", U"", U"two"}},
        {"one\r\n", L{U"one"}},
        {"\r\none", L{U"", U"one"}},
    };
    for (const auto& [text, lines] : cases) {
        EXPECT_EQ(Lines(text), lines) << text;
        // Line breaks hold without word breaking too.
        EXPECT_EQ(Lines(text, 600, DT_CENTER), lines) << text;
    }
}

TEST_F(TextLayout, AShortLineIsCentredInTheBox) {
    const TTextRect rect{20, 30, 620, 400};
    // Laid out 600 wide, the same width as the rect from 20 to 620.
    const TLayoutLine line = LayoutText(Face(), "Hello", 600, kLogoFlags).at(0);
    EXPECT_EQ(LineLeft(rect, line, kLogoFlags), 20 + (600 - line.Width) / 2);
    // Without DT_CENTER the line starts at the rect's left edge.
    EXPECT_EQ(LineLeft(rect, line, DT_WORDBREAK), 20);

    const std::vector<TPoint> points = Draw("Hello", rect);
    ASSERT_FALSE(points.empty());
    const auto [minX, maxX] =
        std::minmax_element(points.begin(), points.end(), [](TPoint a, TPoint b) { return a.x < b.x; });
    const auto [minY, maxY] =
        std::minmax_element(points.begin(), points.end(), [](TPoint a, TPoint b) { return a.y < b.y; });
    // The ink starts where the pen starts plus the first glyph's bearing, and the same on the right.
    const TGlyphImage& h = Face().Glyph(U'H');
    EXPECT_EQ(minX->x, LineLeft(rect, line, kLogoFlags) + h.Left);
    // The left gap runs from 20, and the right gap runs to 619, the last column inside. The two
    // gaps agree within 2 pixels.
    EXPECT_LE(std::abs((minX->x - 20) - (619 - maxX->x)), 2);
    // Capitals stand on the baseline, one ascent below the top.
    EXPECT_EQ(minY->y, 30 + Face().Ascent() - h.Top);
    // No letter of "Hello" reaches below the baseline, so the lowest ink is the row just above it.
    EXPECT_EQ(maxY->y, 30 + Face().Ascent() - 1);
}

TEST_F(TextLayout, AWordWiderThanTheBoxStandsAloneCentredAndClipped) {
    const std::string word = "Pneumonoultramicroscopicsilicovolcanoconiosis";
    const int wordWidth = WidthOf(word);
    const TTextRect rect{100, 10, 300, 400};
    // The word must be wider than the 200-pixel box, or the checks below would prove nothing.
    ASSERT_GT(wordWidth, 200);
    // The word is not split: "a" and "b" break away from it, and it takes a line of its own.
    EXPECT_EQ(Lines("a " + word + " b", 200),
              (std::vector<std::u32string>{U"a", std::u32string(word.begin(), word.end()), U"b"}));
    // The slack is negative, so the line starts left of the box. A word 500 wide starts at 100 +
    // (-300) / 2 = -50.
    EXPECT_EQ(LineLeft(rect, LayoutText(Face(), word, 200, kLogoFlags).at(0), kLogoFlags),
              100 + (200 - wordWidth) / 2);

    const std::vector<TPoint> points = Draw(word, rect);
    ASSERT_FALSE(points.empty());
    // The box is half-open: Right and Bottom lie just outside it.
    const auto inside = [&](TPoint p) { return p.x >= 100 && p.x < 300 && p.y >= 10 && p.y < 400; };
    EXPECT_TRUE(std::all_of(points.begin(), points.end(), inside));
    // Both ends are cut at the box's edges.
    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [](TPoint p) { return p.x == 100; }));
    // 299 is the last column inside, since Right is 300.
    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [](TPoint p) { return p.x == 299; }));
}

TEST_F(TextLayout, DrawingIsClippedToTheRectangleAndEmptyTextDrawsNothing) {
    // A box only 20 high, less than one 27-pixel line, so only part of the first line can show.
    const TTextRect rect{20, 50, 620, 70};
    const std::vector<TPoint> points = Draw("Three\r\nshort\r\nlines", rect);
    ASSERT_FALSE(points.empty());
    EXPECT_TRUE(std::all_of(points.begin(), points.end(), [](TPoint p) { return p.y >= 50 && p.y < 70; }));
    // Empty text plots not a single pixel.
    EXPECT_TRUE(Draw("", rect).empty());
}

TEST_F(TextLayout, MeasuringWidensTheRectangleToTheWidestLineOnly) {
    const int wordWidth = WidthOf("Pneumonoultramicroscopicsilicovolcanoconiosis");
    // The box is only 100 wide; the word is wider, so measuring moves Right out to Left plus the
    // word's width.
    TTextRect narrow{10, 0, 110, 400};
    DrawText(Face(), "Pneumonoultramicroscopicsilicovolcanoconiosis", narrow, kLogoFlags | DT_CALCRECT, {});
    EXPECT_EQ(narrow.Right, 10 + wordWidth);
    TTextRect wide{10, 0, 610, 400};
    // The text fits, so Right stays at 610: measuring widens the box but never narrows it to the
    // text.
    DrawText(Face(), "short", wide, kLogoFlags | DT_CALCRECT, {});
    EXPECT_EQ(wide.Right, 610);
}

TEST_F(TextLayout, MalformedUtf8BytesStandForReplacementCharactersOneByOne) {
    using L = std::vector<std::u32string>;
    const std::pair<std::string, L> cases[] = {
        {"caf\xC3\xA9", L{U"caf\u00E9"}},          // well formed
        {"caf\xE9 ok", L{U"caf\uFFFD ok"}},        // a Windows-1252 byte
        {"\xE2\x82", L{U"\uFFFD\uFFFD"}},          // cut short at the end
        {"\xE2\n\x82x", L{U"\uFFFD", U"\uFFFDx"}}, // cut short by a line break
        {"\xF0\x9F\x98\x80!", L{U"\U0001F600!"}},  // four bytes
        {"\xFF\xC0", L{U"\uFFFD\uFFFD"}},
    };
    // Each case is laid out 600 wide; only the case with a line feed gives two lines.
    for (const auto& [text, lines] : cases) EXPECT_EQ(Lines(text), lines) << text;
}

TEST_F(TextLayout, ALongTextIsMeasuredOnlyAsFarAsTheLimitButDrawnAtItsFullHeight) {
    std::string text;
    // 3000 copies of a 32-character phrase make thousands of wrapped lines.
    for (int i = 0; i < 3000; ++i) text += "several words of a long message ";
    TTextRect all{20, 0, 620, 400};
    const int height = DrawText(Face(), text, all, kLogoFlags | DT_CALCRECT, {});
    // At least 100 lines of 27 pixels.
    ASSERT_GT(height, 100 * 27);
    // An INT_MAX limit never cuts measuring short, so it matches DrawText's measure.
    EXPECT_EQ(TextHeight(Face(), text, 600, kLogoFlags, INT_MAX), height);
    // Past the limit the answer is only "taller": the next line's worth.
    const int limited = TextHeight(Face(), text, 600, kLogoFlags, 360);
    // The answer passes the limit by at most one line: 360 < limited <= 387.
    EXPECT_GT(limited, 360);
    EXPECT_LE(limited, 360 + 27);
    // Drawing into a small box still answers the whole height, and plots inside the box only.
    TTextRect box{20, 0, 620, 60};
    std::size_t plotted = 0;
    // Without DT_CALCRECT DrawText still answers the whole text's height, though the box is only
    // 60 high.
    EXPECT_EQ(DrawText(Face(), text, box, kLogoFlags,
                       [&](int x, int y, std::uint8_t) {
                           EXPECT_TRUE(x >= 20 && x < 620 && y >= 0 && y < 60);
                           ++plotted;
                       }),
              height);
    EXPECT_GT(plotted, 0u);
}

TEST_F(TextLayout, AWordFarWiderThanTheBoxDrawsExactlyItsPartInside) {
    // Twenty thousand letters, far wider than any box.
    const std::string word(20000, 'W');
    const int width = WidthOf(word);
    // Centred in the box, the word starts far left of it; drawn left-aligned from that start in a
    // box that holds it whole, it shows every pixel the clipped drawing must show.
    const TTextRect box{100, 0, 400, 40};
    // Where centring puts the pen, far to the left of the box.
    const int start = 100 + (300 - width) / 2;
    std::vector<TPoint> whole;
    // This box starts at that same pen position and has 100 pixels to spare past the word, so the
    // word is drawn whole. Only the pixels in columns 100 to 399 are kept.
    TTextRect wide{start, 0, start + width + 100, 40};
    // DT_WORDBREAK without DT_CENTER starts the pen at the rect's left edge, the position that
    // centring gave.
    DrawText(Face(), word, wide, DT_WORDBREAK, [&](int x, int y, std::uint8_t) {
        if (x >= 100 && x < 400) whole.push_back({x, y});
    });
    const std::vector<TPoint> clipped = Draw(word, box);
    ASSERT_FALSE(clipped.empty());
    // Sorting by row, then by column, makes the comparison blind to plot order; duplicates still
    // count.
    const auto key = [](TPoint p) { return std::pair(p.y, p.x); };
    std::vector<std::pair<int, int>> a, b;
    for (TPoint p : whole) a.push_back(key(p));
    for (TPoint p : clipped) b.push_back(key(p));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // Equal lists show the clipped drawing neither loses, adds nor shifts a pixel.
    EXPECT_EQ(a, b);
}

} // namespace
} // namespace platform
