// The colour picker's model: the grid's colours, places, tips and spoken names, the keyboard's way
// through it, the window size and the result.
#include "saver/Pallate.h"

#include <gtest/gtest.h>
#include <set>

namespace saver {
namespace {

// Packs a colour with red in the low byte, green in the next and blue in bits 16 to 23, so
// Rgb(255, 102, 0) is 0x0066FF.
std::int32_t Rgb(int r, int g, int b) {
    return r | g << 8 | b << 16;
}

// The tips list the levels as R, B, G, while the spoken names give red, green, blue. Swatch n sits
// at column n % 25 and row n / 25, with 250 twips between neighbours. For example, swatch 37 sits
// at left 12 * 250 = 3000 and top 250.
TEST(Pallate, GridHasTheLevelsInLoopOrderTwentyFiveToARow) {
    TfrmPallate form;
    form.Load();
    const auto& s = form.Swatches();
    // There are 217 swatches, but the first and the last are both black, so only 216 colours are
    // distinct.
    ASSERT_EQ(s.size(), 217u);
    struct Case {
        std::size_t Index;
        std::int32_t Color;
        const char* Tip;
        const char* Spoken;
    };
    for (const Case& c :
         {Case{0, 0, "R=0, B=0, G=0", "Color 1 of 217: red 0, green 0, blue 0"},
          Case{1, Rgb(255, 255, 255), "R=255, B=255, G=255", "Color 2 of 217: red 255, green 255, blue 255"},
          Case{5, Rgb(255, 255, 21), "R=255, B=21, G=255", "Color 6 of 217: red 255, green 255, blue 21"},
          Case{24, Rgb(255, 102, 0), "R=255, B=0, G=102", "Color 25 of 217: red 255, green 102, blue 0"},
          Case{25, Rgb(255, 21, 255), "R=255, B=255, G=21", "Color 26 of 217: red 255, green 21, blue 255"},
          Case{37, Rgb(204, 255, 255), "R=204, B=255, G=255",
               "Color 38 of 217: red 204, green 255, blue 255"},
          Case{216, 0, "R=0, B=0, G=0", "Color 217 of 217: red 0, green 0, blue 0"}}) {
        EXPECT_EQ(s[c.Index].Color, c.Color) << c.Index;
        EXPECT_EQ(s[c.Index].Tip, c.Tip) << c.Index;
        EXPECT_EQ(s[c.Index].Spoken, c.Spoken) << c.Index;
    }
    for (std::size_t n = 0; n < s.size(); ++n) {
        EXPECT_EQ(s[n].LeftTwips, int(n % 25) * 250) << n;
        EXPECT_EQ(s[n].TopTwips, int(n / 25) * 250) << n;
    }
    std::set<std::int32_t> distinct;
    for (const TSwatch& w : s) distinct.insert(w.Color);
    EXPECT_EQ(distinct.size(), 216u) << "black twice, every other colour once";
    EXPECT_EQ(form.ButtonsTopTwips(), 2300);
    EXPECT_EQ(form.WindowWidthTwips(), 6400);
    // The window height is the buttons' top plus 690 plus 450, which comes to 3440 twips.
    EXPECT_EQ(form.WindowHeightTwips(), 2300 + 690 + 450);
}

TEST(Pallate, KeyboardMovesThroughTheGridAndStopsAtItsEdges) {
    TfrmPallate form;
    // Before Load the grid is empty, so Move answers swatch 0 whatever it is asked.
    EXPECT_EQ(form.Move(0, 1, 0), 0u) << "nothing to move through before the load";
    form.Load();
    struct Case {
        std::size_t From;
        int Columns, Rows;
        std::size_t To;
    };
    // Moving by a column steps one index, so 24 goes on to 25 and 25 goes back to 24. Moving by a
    // row steps 25 indices. A move that would leave 0..216 stays where it is: 200 + 25 = 225 stays
    // at 200, while 191 + 25 = 216 lands on the last swatch.
    for (const Case& c : {Case{0, 1, 0, 1}, Case{24, 1, 0, 25}, Case{25, -1, 0, 24}, Case{0, -1, 0, 0},
                          Case{216, 1, 0, 216}, Case{3, 0, 1, 28}, Case{28, 0, -1, 3}, Case{3, 0, -1, 3},
                          Case{200, 0, 1, 200}, Case{191, 0, 1, 216}}) {
        EXPECT_EQ(form.Move(c.From, c.Columns, c.Rows), c.To)
            << c.From << " by " << c.Columns << ", " << c.Rows;
    }
    // IndexOfColor answers the first swatch that holds the colour, and 0 when no swatch does.
    EXPECT_EQ(form.IndexOfColor(Rgb(255, 102, 0)), 24u);
    EXPECT_EQ(form.IndexOfColor(0), 0u) << "black's first swatch";
    EXPECT_EQ(form.IndexOfColor(Rgb(1, 2, 3)), 0u) << "a colour off the grid starts at the first";
}

TEST(Pallate, OkGivesTheSelectedColourCancelAndClosingGiveMinusOne) {
    TfrmPallate form;
    form.Load();
    // With no swatch clicked, OK hands back whatever SetSelectedColor was given.
    form.SetSelectedColor(0x336699);
    form.OkClick();
    EXPECT_EQ(form.PickedColor(), 0x336699) << "OK without a click keeps the caller's colour";
    form.EntryClick(24);
    EXPECT_EQ(form.SelectedColor(), Rgb(255, 102, 0));
    // A click on an index past the grid leaves the selection as it was.
    form.EntryClick(999);
    EXPECT_EQ(form.SelectedColor(), Rgb(255, 102, 0));
    // Cancel sets the result to -1 but keeps the selection, so the OK that follows still gives the
    // clicked colour.
    form.CancelClick();
    EXPECT_EQ(form.PickedColor(), -1);
    form.OkClick();
    EXPECT_EQ(form.PickedColor(), Rgb(255, 102, 0));
    // Unload resets the result to -1 and empties the swatches.
    form.Unload();
    EXPECT_EQ(form.PickedColor(), -1);
    EXPECT_FALSE(form.Loaded());
    EXPECT_TRUE(form.Swatches().empty());
}

} // namespace
} // namespace saver
