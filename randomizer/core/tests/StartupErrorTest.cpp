// After an error while starting, or a picture that cannot be read, the window stays whole: what
// could be read is used, the previews show what "Save Logos" installs, and nothing is lost.
#include "FormFixture.h"

namespace zephrix::test {
namespace {

const std::string kNoQuestion = "[Header]\nFormat=Q&A\n[Data]\nno question here\n";

// A 320 x 200 picture of one colour, saved as a bitmap.
void WriteSolidPicture(const std::string& file, pg::TRGB color) {
    pg::TPixelGraphic picture;
    picture.SetSize(320, 200, pg::pf24Bit);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) picture.SetPixel(x, y, color);
    picture.SaveToFile(file);
}

TEST_F(FormTest, AStartUpErrorNamesItsFileAndTheWindowOpensComplete) {
    struct TCase {
        const char* Name;
        std::string Settings;
        std::string Message;
        bool FirstOnPicture; // the first logo's background could not be painted
    };
    Write(Prog("empty-qa.txt"), kNoQuestion);
    Write(Prog("junk.bmp"), "not a picture");
    const TCase cases[] = {
        {"message file without a question", "[General]\nTextFile=" + Prog("empty-qa.txt") + "\n",
         "The message file " + Prog("empty-qa.txt") +
             " holds no question: no line after its [Data] line starts with \"Q: \".",
         false},
        {"unreadable picture", "[First Logo]\nBackground=2\nBitmap=" + Prog("junk.bmp") + "\n",
         "Cannot read the picture " + Prog("junk.bmp") + ": Unknown file format", true},
    };
    for (const auto& c : cases) {
        Write(Prog("zephrix.INI"), c.Settings + "[Last Logo]\nFont=Courier New\nColor1=255\nLine=kept\n");
        MakeForm();
        try {
            Form->FormCreate({});
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.Message) << c.Name;
        }
        TfmZephrix& form = *Form;
        // The settings after the failing one were read, the lists are filled and both logos composed.
        EXPECT_EQ(form.edLast.Text(), "kept") << c.Name;
        EXPECT_EQ(form.LastFont.SelectedName(), "Courier New") << c.Name;
        EXPECT_EQ(form.FirstFont.SelectedName(), "Arial") << c.Name;
        EXPECT_EQ(form.LastText, "kept") << c.Name;
        EXPECT_EQ(form.Pages.ActivePage(), "General") << c.Name;
        EXPECT_FALSE(form.Loading) << c.Name;
        ASSERT_NE(form.ImFirst.Picture(), nullptr) << c.Name;
        ASSERT_NE(form.ImLast.Picture(), nullptr) << c.Name;
        EXPECT_EQ(form.LastLogo->GetPixel(0, 0), pg::RGB(255, 0, 0)) << c.Name;
        EXPECT_EQ(form.FirstLogo->GetPixel(0, 0), c.FirstOnPicture ? pg::RGB(0, 0, 0) : pg::RGB(0, 128, 128))
            << c.Name;
        // The logos still respond to changes.
        form.bcLastSingleColor.SetColor(int(pg::RGB(0, 0, 255)));
        EXPECT_EQ(form.LastLogo->GetPixel(0, 0), pg::RGB(0, 0, 255)) << c.Name;
    }
}

TEST_F(FormTest, AnAutomaticRunThatCouldNotStartInstallsNothing) {
    Write(Prog("empty-qa.txt"), kNoQuestion);
    Write(Prog("zephrix.INI"), "[General]\nTextFile=" + Prog("empty-qa.txt") + "\n");
    Write(Win("logow.sys"), "old w");
    MakeForm();
    EXPECT_THROW(Form->FormCreate({"/AUTO"}), std::runtime_error);
    EXPECT_EQ(Read(Win("logow.sys")), "old w");
    EXPECT_FALSE(fs::exists(Win("logos.sys")));
    EXPECT_EQ(Terminations, 0);
}

TEST_F(FormTest, ALogoThatWasNeverComposedIsNeverInstalled) {
    TfmZephrix& form = MakeForm();
    form.WinDir = Win("");
    for (auto* image : {&form.FirstLogo, &form.LastLogo}) {
        *image = std::make_unique<pg::TPixelGraphic>();
        (*image)->SetSize(640, 400, pg::pf24Bit);
    }
    form.Dispatch([&] { form.btSaveLogos.Click(); });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "The first logo has not been composed, so no logo is installed.");
    EXPECT_TRUE(fs::is_empty(Root / "win"));
}

TEST_F(FormTest, APictureThatCannotBeReadLeavesThePreviousOneInTheModelAndThePreview) {
    WriteSolidPicture(Prog("red.bmp"), pg::RGB(255, 0, 0));
    Write(Prog("junk.bmp"), "not a picture");
    Write(Prog("zephrix.INI"), "[First Logo]\nBackground=2\nBitmap=" + Prog("red.bmp") + "\n");
    TfmZephrix& form = CreatedForm();
    ASSERT_EQ(form.FirstLogo->GetPixel(0, 0), pg::RGB(255, 0, 0));

    PictureDialogAnswer = Prog("junk.bmp");
    form.Dispatch([&] { form.btFirstSelect.Click(); });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Cannot read the picture " + Prog("junk.bmp") + ": Unknown file format.");
    EXPECT_EQ(form.FirstBitmap, Prog("red.bmp"));
    EXPECT_EQ(form.FirstBack->GetPixel(0, 0), pg::RGB(255, 0, 0));
    EXPECT_EQ(form.ImFirst.Picture()->GetPixel(0, 0), pg::RGB(255, 0, 0));

    // The next change composes over the picture that is still shown, not over black.
    form.seFirst.SetValue(30);
    form.FirstBackChange();
    EXPECT_EQ(form.FirstLogo->GetPixel(0, 0), pg::RGB(255, 0, 0));
    EXPECT_EQ(Boxes.size(), 1u);
}

} // namespace
} // namespace zephrix::test
