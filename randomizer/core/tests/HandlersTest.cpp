// The window's handlers: what they show, hide, enable and recompose.
#include "FormFixture.h"
#include "randomizer/ColorPalette.h"

#include <set>

namespace zephrix::test {
namespace {

// Two question and answer pairs. With no scripted values the random source draws 0, so the first
// pair ("Question one") is picked; the click test scripts 1 and gets the second pair.
const std::string kMessages =
    "[Header]\nFormat=Q&A\n[Data]\nQ: Question one\nA: Answer one\nQ: Question two\nA: Answer two\n";

TEST_F(FormTest, OneLogoBoxesExcludeEachOtherAndHideWhatDoesNotApply) {
    TfmZephrix& form = CreatedForm();
    // Checking the first logo's box hides both radio groups and the last logo's single-colour
    // button. The first logo's own background controls stay in view, because only its background
    // is composed.
    form.cbOnlyFirst.SetChecked(true);
    EXPECT_FALSE(form.rgFirst.Visible());
    EXPECT_FALSE(form.rgLast.Visible());
    EXPECT_FALSE(form.bcLastSingleColor.Visible()); // the second background is not used
    EXPECT_TRUE(form.bcFirstSingleColor.Visible());
    // On the "Last" page the last logo's box is disabled, so the two one-logo boxes cannot both be
    // checked, and only the first background kind is offered.
    form.Pages.SelectPage("Last");
    EXPECT_FALSE(form.cbOnlyLast.Enabled());
    EXPECT_TRUE(form.cbOnlyFirst.Enabled());
    EXPECT_FALSE(form.rgLastBackground.Visible());
    EXPECT_TRUE(form.rgFirstBackground.Visible());
    // The second preview shows the first background with both texts: the same picture as the first.
    form.btUse.Click();
    // ImFirst is not checked for null; its picture is taken to have the same byte size as
    // ImLast's, since std::equal reads ImageSize() bytes of b.
    ASSERT_NE(form.ImLast.Picture(), nullptr);
    const auto* a = form.ImFirst.Picture();
    const auto* b = form.ImLast.Picture();
    EXPECT_TRUE(std::equal(a->Bits(), a->Bits() + a->ImageSize(), b->Bits()));
}

TEST_F(FormTest, BackgroundKindShowsItsOwnControls) {
    TfmZephrix& form = CreatedForm();
    struct Case {
        int kind;
        bool single, gradient, select;
    };
    // Index 0 is a single colour, 1 a gradient of two colours, and 2 a chosen picture. -1 (nothing
    // selected) must hide the controls of all three kinds.
    const Case cases[] = {
        {0, true, false, false}, {1, false, true, false}, {2, false, false, true}, {-1, false, false, false}};
    for (const auto& c : cases) {
        form.rgLastBackground.SetItemIndex(c.kind);
        form.rgLastBackgroundClick(); // also when the index did not change
        EXPECT_EQ(form.bcLastSingleColor.Visible(), c.single) << c.kind;
        EXPECT_EQ(form.bcLastColor1.Visible(), c.gradient) << c.kind;
        EXPECT_EQ(form.bcLastColor2.Visible(), c.gradient) << c.kind;
        EXPECT_EQ(form.btLastSelect.Visible(), c.select) << c.kind;
    }
}

TEST_F(FormTest, OnlyTheShadowEffectShowsTheShadowColour) {
    TfmZephrix& form = CreatedForm();
    // No click handler is called here, unlike in the background test: setting the index alone must
    // update the shadow colour's visibility, and only effect 1 shows it.
    for (int effect : {0, 1, 2}) {
        form.rgFirstEffect.SetItemIndex(effect);
        EXPECT_EQ(form.bcFirstShadowColor.Visible(), effect == 1) << effect;
    }
}

TEST_F(FormTest, ClickingAFilePicksButOnlyUseRecomposes) {
    Write(Prog("messages.txt"), kMessages);
    TfmZephrix& form = CreatedForm();
    // A copy of the preview's pixels, so that the later comparisons can tell whether the click
    // recomposed it.
    pg::TPixelGraphic before;
    before.Assign(form.ImFirst.Picture());
    ASSERT_EQ(form.Files.Items(), std::vector<std::string>{"messages.txt"});
    // The draw taken on the click is 1 % n, so the second pair is picked.
    Random->Values = {1};
    // The click sets TextFile and both fields. The byte comparison below shows that the preview is
    // still untouched until btUse is clicked.
    form.Files.ClickItem(0);
    EXPECT_EQ(form.TextFile, Prog("messages.txt"));
    EXPECT_EQ(form.Edit1.Text(), "Question two");
    EXPECT_EQ(form.Memo1.Text(), "Answer two");
    EXPECT_TRUE(
        std::equal(before.Bits(), before.Bits() + before.ImageSize(), form.ImFirst.Picture()->Bits()));
    form.btUse.Click();
    EXPECT_FALSE(
        std::equal(before.Bits(), before.Bits() + before.ImageSize(), form.ImFirst.Picture()->Bits()));
}

TEST_F(FormTest, RightClickReleaseDropsTheFileButKeepsTheFields) {
    Write(Prog("messages.txt"), kMessages);
    TfmZephrix& form = CreatedForm();
    form.Files.ClickItem(0);
    // A left-button release keeps the selection; only the right button drops it.
    form.Files.MouseUp(TMouseButton::mbLeft);
    EXPECT_EQ(form.Files.ItemIndex(), 0);
    form.Files.MouseUp(TMouseButton::mbRight);
    // After a right release nothing is selected and TextFile is empty. The fields keep "Question
    // one", picked on the earlier click from an empty script (draw 0).
    EXPECT_EQ(form.Files.ItemIndex(), -1);
    EXPECT_EQ(form.TextFile, "");
    EXPECT_EQ(form.FirstText, form.edFirst.Text());
    EXPECT_EQ(form.Edit1.Text(), "Question one");
    // The reseed count is taken before the click: since it does not change, btRand did nothing
    // without a selected file.
    const int reseeds = Random->Reseeds;
    form.btRand.Click(); // nothing selected: nothing happens
    EXPECT_EQ(Random->Reseeds, reseeds);
}

TEST_F(FormTest, EditingADefaultPicksOnlyWhileADefaultIsShown) {
    Write(Prog("messages.txt"), kMessages);
    // With TextFile in the INI, creating the form loads the file and picks from it. No values are
    // scripted, so FirstText is "Question one".
    Write(Prog("zephrix.INI"), "[General]\nTextFile=" + Prog("messages.txt") + "\n");
    TfmZephrix& form = CreatedForm();
    EXPECT_EQ(form.FirstText, "Question one");
    const int reseeds = Random->Reseeds;
    form.edFirst.SetText("changed");
    EXPECT_EQ(Random->Reseeds, reseeds) << "both logos show file texts: nothing happens";
    // Clearing TextFile and picking again brings back the defaults, so the edit below now changes
    // LastText. FirstText keeps the earlier "changed".
    form.TextFile.clear();
    form.PickMessage();
    form.edLast.SetText("new default");
    EXPECT_EQ(form.LastText, "new default");
    EXPECT_EQ(form.FirstText, "changed");
}

TEST_F(FormTest, CancellingThePictureDialogStillRepaints) {
    // Background=2 is the picture kind, and its bitmap old.bmp does not exist, so the composed
    // background has no picture to show.
    Write(Prog("zephrix.INI"), "[First Logo]\nBackground=2\nBitmap=" + Prog("old.bmp") + "\n");
    TfmZephrix& form = CreatedForm();
    // A marker pixel: it reads 0 after the click only if the cancelled dialog still led to a
    // repaint.
    form.FirstBack->SetPixel(0, 0, pg::RGB(1, 2, 3));
    // PictureDialogAnswer is still empty, so the dialog is cancelled. It still received the stored
    // bitmap path as its starting point.
    form.btFirstSelect.Click();
    EXPECT_EQ(PictureDialogInitial, Prog("old.bmp"));
    EXPECT_EQ(form.FirstBack->GetPixel(0, 0), 0u); // repainted: the missing picture leaves black
    PictureDialogAnswer = Prog("new.bmp");
    form.btFirstSelect.Click();
    EXPECT_EQ(form.FirstBitmap, Prog("new.bmp"));
}

TEST_F(FormTest, SaveLogosRestoresItsButtonAlsoAfterAnError) {
    TfmZephrix& form = CreatedForm();
    // With the Windows folder gone, saving cannot succeed. Through Dispatch the error becomes one
    // message box captioned "Logo Randomizer".
    fs::remove_all(Root / "win");
    form.Dispatch([&] { form.btSaveLogos.Click(); });
    EXPECT_EQ(form.btSaveLogos.Caption, "Save Logos");
    EXPECT_TRUE(form.btSaveLogos.Enabled());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Logo Randomizer");
}

TEST_F(FormTest, RefreshingTheFileListShowsTheFolderAsItIsAndKeepsTheSelection) {
    Write(Prog("b.txt"), "");
    TfmZephrix& form = CreatedForm();
    form.Files.ClickItem(0);
    ASSERT_EQ(form.Files.FileName(), Prog("b.txt"));
    // Only .txt files are listed, sorted by name: notes.md is left out, and a.txt comes before
    // b.txt.
    Write(Prog("a.txt"), "");
    Write(Prog("notes.md"), "");
    form.Files.Refresh();
    EXPECT_EQ(form.Files.Items(), (std::vector<std::string>{"a.txt", "b.txt"}));
    // The selection follows the file name, not the index: b.txt moved from index 0 to 1 and is
    // still selected.
    EXPECT_EQ(form.Files.FileName(), Prog("b.txt"));
    fs::remove(Prog("b.txt"));
    form.Files.Refresh();
    EXPECT_EQ(form.Files.Items(), (std::vector<std::string>{"a.txt"}));
    // The selected file is gone, so nothing is selected, yet TextFile keeps the old path.
    EXPECT_EQ(form.Files.ItemIndex(), -1);
    EXPECT_EQ(form.TextFile, Prog("b.txt")) << "refreshing the list runs no handler";
}

TEST(ColorPalette, ArrowsMoveWithinTheGridAndStopAtItsEdges) {
    struct TCase {
        int Cell, Dx, Dy, Expected;
    };
    // The expected cells describe a grid four wide and five high (cells 0 to 19). Worked examples:
    // 0 down gives 4, 14 down gives 18, 18 down stays 18 on the last row, 3 right stays 3 at the
    // row's end, and 5 up-left gives 0.
    const TCase cases[] = {
        {0, 1, 0, 1},   {3, 1, 0, 3},   {4, -1, 0, 4},   {0, 0, -1, 0},  {0, 0, 1, 4},
        {14, 0, 1, 18}, {18, 0, 1, 18}, {16, 0, -1, 12}, {19, 1, 0, 19}, {5, -1, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MovePaletteCell(c.Cell, c.Dx, c.Dy), c.Expected) << c.Cell << " " << c.Dx << "," << c.Dy;
}

TEST(ColorPalette, TheSystemColoursFormTheLastRowAndEveryColourHasItsOwnName) {
    const auto& colors = PaletteColors();
    // The palette fills whole rows. Colours at or past kPaletteBasicColors have the top bit set
    // and all earlier ones clear it.
    ASSERT_EQ(colors.size() % kPaletteColumns, 0u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        EXPECT_EQ((std::uint32_t(colors[i].Color) & 0x80000000u) != 0, int(i) >= kPaletteBasicColors) << i;
        EXPECT_FALSE(colors[i].Name.empty()) << i;
        names.insert(colors[i].Name);
    }
    // The set drops duplicates, so equal sizes mean every name occurs once.
    EXPECT_EQ(names.size(), colors.size());
}

} // namespace
} // namespace zephrix::test
