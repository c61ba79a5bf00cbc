// The configuration dialog's model: its load table, the enabling rule of the background choice, the count
// field's key filter, the colour picks and OK's check with the keys it writes.
#include "saver/Config.h"

#include "SaverTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/SoundPlayer.h"
#include "platform/UserSettings.h"
#include "saver/SoundResource.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace saver {
namespace {

// Each test gets its own settings folder FDir from the base fixture, a recorded message box
// handler and a form with a scripted colour picker.
class ConfigTest : public test::SettingsFixture {
protected:
    void TearDown() override {
        // Load starts the music, so it is stopped before the base fixture tears down.
        StopSound();
        test::SettingsFixture::TearDown();
    }
    // Replaces the settings file with a [Settings] section holding the given lines.
    void Store(const std::string& text) { std::ofstream(FDir / "Frolicade.ini") << "[Settings]\n" << text; }
    std::string Stored() const {
        std::ifstream in(FDir / "Frolicade.ini");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<platform::TMessageBoxRequest> FBoxes;
    // Records every message box and answers OK, so no box waits for a user.
    platform::TScopedMessageBoxHandler FRecorder{[this](const platform::TMessageBoxRequest& r) {
        FBoxes.push_back(r);
        return platform::TModalResult::mrOK;
    }};
    int FPicks = 0;
    // Starts at -2 so a picker that was never shown differs from a shown colour and from the
    // picker's -1.
    std::int32_t FPickerShown = -2;
    std::int32_t FPickerAnswer = -1;
    // The picker callback counts calls, keeps the colour it was shown and answers FPickerAnswer;
    // -1 means nothing was chosen.
    TfrmConfig FForm{[this](std::int32_t shown) {
        ++FPicks;
        FPickerShown = shown;
        return FPickerAnswer;
    }};
    int FEnds = 0;
    int FFocus = 0;
    int FBeeps = 0;
    void SetUp() override {
        test::SettingsFixture::SetUp();
        // Handlers are attached after the base SetUp, and each one only counts its calls.
        FForm.OnEndProgram = [this] { ++FEnds; };
        FForm.OnFocusBopplers = [this] { ++FFocus; };
        FForm.OnBeep = [this] { ++FBeeps; };
    }
};

TEST_F(ConfigTest, LoadShowsTheStoredSettingsAndStartsTheMusic) {
    struct Case {
        const char* Stored;
        int Background;
        bool Solid, Gradient;
        const char* Bopplers;
        bool Audio;
    };
    // Only 1 turns the music on (2 and 0 do not, 1.0 does); BG 7 falls back to 0 while 1.5 rounds
    // to 2; an unreadable count shows as 0 and 007 as 7.
    for (const Case& c :
         {Case{"", 0, false, false, "50", true}, Case{"BG=1\nAudio=0\n", 1, true, false, "50", false},
          Case{"BG=2\nAudio=2\n", 2, false, true, "50", false},
          Case{"BG=7\nBopplers=50.5\n", 0, false, false, "50.5", true},
          Case{"BG=1.5\nBopplers=1234\n", 2, false, true, "1234", true},
          Case{"Bopplers=abc\nAudio=1.0\n", 0, false, false, "0", true},
          Case{"Bopplers=007\n", 0, false, false, "7", true}}) {
        Store(c.Stored);
        // A fresh form per case, so nothing carries over from the last one.
        TfrmConfig form([](std::int32_t) { return -1; });
        form.Load();
        const TConfigControls& k = form.Controls();
        EXPECT_EQ(k.Background, c.Background) << c.Stored;
        EXPECT_EQ(k.SolidEnabled, c.Solid) << c.Stored;
        EXPECT_EQ(k.GradientEnabled, c.Gradient) << c.Stored;
        EXPECT_EQ(k.Bopplers, c.Bopplers) << c.Stored;
        EXPECT_EQ(k.Audio, c.Audio) << c.Stored;
        // Load plays the music even when Audio is 0.
        EXPECT_TRUE(platform::IsSoundPlaying()) << "the music plays whatever Audio says: " << c.Stored;
    }
}

TEST_F(ConfigTest, LoadReadsColoursAndSwitches) {
    Store("BG_Color=255\nBG_ColorStart=65280.5\nClock=1\nAutoPop=3\n");
    FForm.Load();
    EXPECT_EQ(FForm.Controls().Color, 255);
    // 65280.5 rounds to 65280, the even neighbour.
    EXPECT_EQ(FForm.Controls().ColorStart, 65280) << "halves go to the even neighbour";
    // Not stored, so ColorEnd keeps its default.
    EXPECT_EQ(FForm.Controls().ColorEnd, 13408512);
    EXPECT_TRUE(FForm.Controls().Clock);
    EXPECT_FALSE(FForm.Controls().AutoPop) << "a check box knows only 0 and 1";
}

TEST_F(ConfigTest, EnablingFollowsTheChosenBackground) {
    Store("BG=1\n");
    FForm.Load();
    struct Case {
        int Chosen;
        int Background;
        bool Solid, Gradient;
    };
    // However the option is chosen (mouse, arrow keys, a screen reader's press), its controls follow.
    for (const Case& c : {Case{2, 2, false, true}, Case{0, 0, false, false}, Case{1, 1, true, false},
                          Case{3, 1, true, false}, Case{-1, 1, true, false}}) {
        FForm.SelectBackground(c.Chosen);
        EXPECT_EQ(FForm.Controls().Background, c.Background) << c.Chosen;
        EXPECT_EQ(FForm.Controls().SolidEnabled, c.Solid) << c.Chosen;
        EXPECT_EQ(FForm.Controls().GradientEnabled, c.Gradient) << c.Chosen;
    }
}

TEST_F(ConfigTest, AutoPopulateMessageOnlyWhenTheReleaseTicksTheBox) {
    FForm.Load();
    // With the box unticked the release shows nothing.
    FForm.AutoPopMouseUp();
    EXPECT_TRUE(FBoxes.empty());
    FForm.Controls().AutoPop = true;
    FForm.AutoPopMouseUp();
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes[0].Caption, "Frolicade");
    EXPECT_EQ(
        FBoxes[0].Text,
        "The 'Auto Populate' option will start the screensaver with one boppler on the screen.  Every 10 "
        "seconds, another dancing boppler will be added to the screen.  When the number of bopplers on "
        "the screen match the total number of dancing bopplers, the number of bopplers on the screen "
        "will be reset to one.");
    EXPECT_EQ(FBoxes[0].Buttons, std::vector<platform::TMsgDlgBtn>{platform::TMsgDlgBtn::mbOK});
}

TEST_F(ConfigTest, CountFieldTakesDigitsSlashMinusAndBackspaceOnly) {
    struct Case {
        int Key;
        int Length;
        int Selected;
        int Result;
        int Beeps;
    };
    // Length is the field's text length and Selected how much of it is selected: a fourth
    // character is dropped without a beep unless it replaces a selection, and backspace always
    // passes.
    for (const Case& c :
         {Case{'7', 0, 0, '7', 0}, Case{'/', 1, 0, '/', 0}, Case{'-', 2, 0, '-', 0}, Case{8, 3, 0, 8, 0},
          Case{'a', 0, 0, 0, 1}, Case{'.', 0, 0, 0, 1}, Case{' ', 0, 0, 0, 1}, Case{0xE9, 0, 0, 0, 1},
          Case{'4', 3, 0, 0, 0}, Case{'4', 3, 1, '4', 0}, Case{'4', 4, 4, '4', 0}, Case{8, 4, 0, 8, 0}}) {
        FBeeps = 0;
        EXPECT_EQ(FForm.BopplersKeyPress(c.Key, c.Length, c.Selected), c.Result)
            << c.Key << " at " << c.Length;
        EXPECT_EQ(FBeeps, c.Beeps) << c.Key;
    }
    // Keys are matched against the allowed characters in either case; with these arguments
    // backspace, 8, is not let through.
    EXPECT_EQ(FilterKey('b', "abc", false, {}), 'b');
    EXPECT_EQ(FilterKey('B', "abc", false, {}), 'B') << "compared without regard to case";
    EXPECT_EQ(FilterKey(8, "abc", false, {}), 0);
}

TEST_F(ConfigTest, OkChecksTheCountAndWritesTheEightKeysInOrder) {
    struct Case {
        const char* Text;
        bool Accepted;
    };
    // The bounds are 1 and 300, yet "1-2" and "007" pass and are written exactly as typed.
    for (const Case& c : {Case{"", false}, Case{"0", false}, Case{"301", false}, Case{"abc", false},
                          Case{"1", true}, Case{"300", true}, Case{"1-2", true}, Case{"007", true}}) {
        // The file is removed first so a refused case can be shown to write nothing.
        std::filesystem::remove(FDir / "Frolicade.ini");
        FBoxes.clear();
        FEnds = FFocus = 0;
        FForm.Load();
        FForm.SelectBackground(1);
        FForm.Controls().Color = 255;
        FForm.Controls().Clock = true;
        FForm.Controls().Bopplers = c.Text;
        FForm.OkClick();
        if (c.Accepted) {
            EXPECT_TRUE(FBoxes.empty()) << c.Text;
            EXPECT_EQ(FEnds, 1) << c.Text;
            EXPECT_FALSE(platform::IsSoundPlaying()) << c.Text;
            // The eight keys in a fixed order with LF line ends; colours left unset get their
            // defaults, 16777215 and 13408512.
            EXPECT_EQ(Stored(), "[Settings]\nAudio=1\nBopplers=" + std::string(c.Text) +
                                    "\nAutoPop=0\nClock=1\nBG=1\nBG_Color=255\n"
                                    "BG_ColorStart=16777215\nBG_ColorEnd=13408512\n")
                << c.Text;
        } else {
            ASSERT_EQ(FBoxes.size(), 1u) << c.Text;
            EXPECT_EQ(FBoxes[0].Text, "You must enter a number of bopplers between 1 and 300.");
            EXPECT_EQ(FBoxes[0].Caption, "Frolicade");
            // A refusal shows one box, moves the focus back to the count, does not end the program
            // and keeps the music playing.
            EXPECT_EQ(FFocus, 1);
            EXPECT_EQ(FEnds, 0);
            EXPECT_TRUE(platform::IsSoundPlaying()) << "the dialog stays open: " << c.Text;
            EXPECT_FALSE(std::filesystem::exists(FDir / "Frolicade.ini")) << c.Text;
        }
    }
}

TEST_F(ConfigTest, CancelAndClosingWriteNothingAndStopTheMusic) {
    Store("Bopplers=12\n");
    const std::string before = Stored();
    FForm.Load();
    FForm.Controls().Bopplers = "99";
    FForm.CancelClick();
    EXPECT_FALSE(platform::IsSoundPlaying());
    FForm.Load();
    FForm.Unload();
    EXPECT_FALSE(platform::IsSoundPlaying());
    // Cancel and Unload each end the program once, and neither touches the stored file.
    EXPECT_EQ(FEnds, 2);
    EXPECT_EQ(Stored(), before);
}

TEST_F(ConfigTest, SettingsThatCannotBeWrittenAreReportedAndTheDialogStays) {
    // A file where the settings folder should be: no user, root included, can write there.
    std::ofstream(FDir / "blocker") << "x";
    ::setenv("XDG_CONFIG_HOME", (FDir / "blocker").c_str(), 1);
    FForm.Load();
    FForm.OkClick();
    ASSERT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(FBoxes[0].Caption, "Frolicade");
    EXPECT_EQ(FBoxes[0].Type, platform::TMsgDlgType::mtError);
    // The failed write shows an error box, and the dialog neither ends nor stops its music.
    EXPECT_NE(FBoxes[0].Text.find("could not be saved"), std::string::npos) << FBoxes[0].Text;
    EXPECT_EQ(FEnds, 0);
    EXPECT_TRUE(platform::IsSoundPlaying());
}

TEST_F(ConfigTest, PicksChangeOnlyEnabledSwatchesAndKeepThemOnNoChoice) {
    Store("BG=2\n");
    FForm.Load();
    FPickerAnswer = 0x123456;
    // With BG=2 the solid swatch is disabled, so the picker is never asked.
    FForm.PickColor(TColorSwatch::Color);
    EXPECT_EQ(FPicks, 0) << "a disabled swatch does not react";
    FForm.PickColor(TColorSwatch::ColorEnd);
    EXPECT_EQ(FPickerShown, 13408512) << "the picker starts from the swatch's colour";
    EXPECT_EQ(FForm.Controls().ColorEnd, 0x123456);
    FPickerAnswer = -1;
    // An answer of -1 keeps the swatch's default 16777215, while an answer of 0 below sets black.
    FForm.PickColor(TColorSwatch::ColorStart);
    EXPECT_EQ(FForm.Controls().ColorStart, 16777215);
    FPickerAnswer = 0;
    FForm.PickColor(TColorSwatch::ColorStart);
    EXPECT_EQ(FForm.Controls().ColorStart, 0) << "black is a choice";
}

} // namespace
} // namespace saver
