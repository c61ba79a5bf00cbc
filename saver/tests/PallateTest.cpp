// The colour picker's model: the grid's colours, places and tips, the window size and the result.
#include "saver/Pallate.h"

#include <gtest/gtest.h>
#include <set>

namespace saver {
namespace {

std::int32_t Rgb(int r, int g, int b) {
    return r | g << 8 | b << 16;
}

TEST(Pallate, GridHasTheLevelsInLoopOrderTwentyFiveToARow) {
    TfrmPallate form;
    form.Load();
    const auto& s = form.Swatches();
    ASSERT_EQ(s.size(), 217u);
    struct Case {
        std::size_t Index;
        std::int32_t Color;
        const char* Tip;
    };
    for (const Case& c :
         {Case{0, 0, "R=0, B=0, G=0"}, Case{1, Rgb(255, 255, 255), "R=255, B=255, G=255"},
          Case{5, Rgb(255, 255, 21), "R=255, B=21, G=255"}, Case{24, Rgb(255, 102, 0), "R=255, B=0, G=102"},
          Case{25, Rgb(255, 21, 255), "R=255, B=255, G=21"},
          Case{37, Rgb(204, 255, 255), "R=204, B=255, G=255"}, Case{216, 0, "R=0, B=0, G=0"}}) {
        EXPECT_EQ(s[c.Index].Color, c.Color) << c.Index;
        EXPECT_EQ(s[c.Index].Tip, c.Tip) << c.Index;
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
    EXPECT_EQ(form.WindowHeightTwips(), 2300 + 690 + 450);
}

TEST(Pallate, OkGivesTheSelectedColourCancelAndClosingGiveMinusOne) {
    TfrmPallate form;
    form.Load();
    form.SetSelectedColor(0x336699);
    form.OkClick();
    EXPECT_EQ(form.PickedColor(), 0x336699) << "OK without a click keeps the caller's colour";
    form.EntryClick(24);
    EXPECT_EQ(form.SelectedColor(), Rgb(255, 102, 0));
    form.EntryClick(999);
    EXPECT_EQ(form.SelectedColor(), Rgb(255, 102, 0));
    form.CancelClick();
    EXPECT_EQ(form.PickedColor(), -1);
    form.OkClick();
    EXPECT_EQ(form.PickedColor(), Rgb(255, 102, 0));
    form.Unload();
    EXPECT_EQ(form.PickedColor(), -1);
    EXPECT_FALSE(form.Loaded());
    EXPECT_TRUE(form.Swatches().empty());
}

} // namespace
} // namespace saver
