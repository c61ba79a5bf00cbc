// Mode dispatch, saver start in its order, the single-instance rule and the exit with its password check.
#include "SaverTestSupport.h"
#include "platform/Cursor.h"
#include "platform/ScreenSaverFlag.h"
#include "platform/SoundPlayer.h"
#include "saver/SoundResource.h"
#include "saver/WindowHandleText.h"

#include <csignal>
#include <gtest/gtest.h>

namespace saver {
namespace {

// The rows show that only the first two characters, upper-cased, pick the mode. "/s 1234" is still
// Saver and "/P1234" is Preview. A leading space (" /s"), a dash ("-s"), an empty line, a bare "/"
// and an unknown letter such as "/x" all fall back to Configuration.
TEST(ModeOfCommandLine, OnlyTheFirstTwoCharactersUpperCasedDecide) {
    struct Case {
        const char* Line;
        TMode Mode;
    };
    for (const Case& c :
         {Case{"/s", TMode::Saver}, Case{"/S", TMode::Saver}, Case{"/s 1234", TMode::Saver},
          Case{"/c:1234", TMode::Configuration}, Case{"/C", TMode::Configuration},
          Case{"", TMode::Configuration}, Case{"-s", TMode::Configuration}, Case{"/x", TMode::Configuration},
          Case{"/", TMode::Configuration}, Case{"/p 1234", TMode::Preview}, Case{"/P1234", TMode::Preview},
          Case{"/a 99", TMode::PasswordChange}, Case{" /s", TMode::Configuration}})
        EXPECT_EQ(ModeOfCommandLine(c.Line), c.Mode) << '"' << c.Line << '"';
}

class GlobalTest : public test::SettingsFixture {
protected:
    // This undoes the process-wide state a saver start leaves behind, so one test cannot leak into
    // the next. It stops the sound, clears the running flag, and drives the cursor display count
    // back to exactly zero by showing or hiding from whichever side it ended on.
    void TearDown() override {
        StopSound();
        platform::SetScreenSaverRunning(false);
        while (platform::CursorDisplayCount() < 0) platform::ShowCursor(true);
        while (platform::CursorDisplayCount() > 0) platform::ShowCursor(false);
        SettingsFixture::TearDown();
    }
    test::TRecordingHost FHost;
};

// These are four calls on one TGlobal. Configuration and preview land in the host's call log with
// their whole command line, and the empty line is logged as configuration too. "/A 5" goes to the
// changer with parent 5 instead of the log, and it is the only call that ends the program.
TEST_F(GlobalTest, MainDispatchesEveryMode) {
    TGlobal global(FHost);
    global.Main("/c:1234");
    global.Main("/p 77");
    global.Main("/A 5");
    global.Main("");
    EXPECT_EQ(FHost.Calls,
              (std::vector<std::string>{"Configuration /c:1234", "Preview /p 77", "Configuration "}));
    EXPECT_EQ(FHost.Changer.Parents, std::vector<TWindowHandle>{5});
    EXPECT_EQ(FHost.Ends, 1) << "the password change ends the program";
}

// When a saver window already exists, the start stops right after the lookup by window title. No
// form is made, no sound plays and the running flag stays clear.
TEST_F(GlobalTest, SecondSaverStartEndsAtOnceWithoutSound) {
    FHost.SaverWindowExists = true;
    TGlobal global(FHost);
    global.Main("/S");
    EXPECT_EQ(FHost.Calls, (std::vector<std::string>{"FindWindow Screen Saver Main Form"}));
    EXPECT_EQ(global.ScreenSave(), nullptr);
    EXPECT_FALSE(platform::IsSoundPlaying());
    EXPECT_FALSE(platform::IsScreenSaverRunning());
}

// With default settings the start reports the NT family, plays the sound, sets the running flag
// and drives the cursor count below zero. Background mode stays 0, so after one tick pixel (319,
// 0) shows the desktop colour 0xFF336699 behind the sprites.
TEST_F(GlobalTest, SaverStartWithDefaultsPlaysHidesMarksAndCapturesTheDesktop) {
    TGlobal global(FHost);
    global.Main("/s");
    ASSERT_NE(global.ScreenSave(), nullptr);
    EXPECT_EQ(global.IsWin9x, std::optional<bool>(false)) << "Linux reports the NT family";
    EXPECT_TRUE(platform::IsSoundPlaying());
    EXPECT_TRUE(platform::IsScreenSaverRunning());
    EXPECT_LT(platform::CursorDisplayCount(), 0);
    EXPECT_EQ(global.BackgroundMode, 0);
    auto& form = *global.ScreenSave();
    EXPECT_TRUE(form.Visible());
    form.AnimationTick();
    EXPECT_EQ(form.Image().Pixel(319, 0), 0xFF336699u) << "the desktop shows behind the sprites";
}

// Each row writes the stored texts and starts a fresh TGlobal. As the rows show, Audio "01" and
// "1.0" turn the sound on while "2" and "true" leave it off. BG "1.5" gives mode 2 and "abc" gives
// mode 0.
TEST_F(GlobalTest, SettingsChangeSoundAndBackground) {
    struct Case {
        const char* Audio;
        const char* BG;
        bool Sound;
        std::int16_t Mode;
        std::uint32_t CornerPixel; // a corner no sprite covers on the first tick
    };
    const Case cases[] = {
        {"2", "7", false, 7, ColorToPixel(ButtonFaceColor)},
        {"01", "1", true, 1, 0xFFFF0000u},
        {"true", "1.5", false, 2, 0xFFFFFFFFu},
        {"1.0", "abc", true, 0, 0xFF336699u},
    };
    for (const Case& c : cases) {
        WriteSetting(Setting::Audio, c.Audio);
        WriteSetting(Setting::BG, c.BG);
        // 255 keeps red in the low byte, so the solid background of row "1" reads 0xFFFF0000.
        // Bopplers "0" leaves the corner free of sprites.
        WriteSetting(Setting::BG_Color, "255");
        WriteSetting(Setting::Bopplers, "0");
        TGlobal global(FHost);
        global.Main("/S");
        EXPECT_EQ(platform::IsSoundPlaying(), c.Sound) << "Audio " << c.Audio;
        EXPECT_EQ(global.BackgroundMode, c.Mode) << "BG " << c.BG;
        global.ScreenSave()->AnimationTick();
        EXPECT_EQ(global.ScreenSave()->Image().Pixel(0, 0), c.CornerPixel) << "BG " << c.BG;
        // The sound is stopped after each row so the next row's sound check starts from silence.
        StopSound();
    }
}

// With IsWin9x false, a key press ends the saver at once without asking the verifier. It shows the
// cursor again, clears the flag and stops the sound.
TEST_F(GlobalTest, ExitOnTheNtFamilyNeedsNoPassword) {
    TGlobal global(FHost);
    global.Main("/S");
    global.ScreenSave()->KeyDown();
    EXPECT_EQ(FHost.Verifier.Calls, 0);
    EXPECT_EQ(FHost.Ends, 1);
    EXPECT_GT(platform::CursorDisplayCount(), 0);
    EXPECT_FALSE(platform::IsScreenSaverRunning());
    EXPECT_FALSE(platform::IsSoundPlaying());
}

// CheckPlatform(1) after the start switches to the 9x path, so each key press asks the verifier. A
// refusal keeps sound and flag and hides the pointer again; an acceptance ends the program once
// and stops the sound.
TEST_F(GlobalTest, PasswordRefusedKeepsTheSaverRunningAndAcceptedEndsIt) {
    TGlobal global(FHost);
    global.Main("/S");
    global.CheckPlatform(1);
    ASSERT_EQ(global.IsWin9x, std::optional<bool>(true));
    FHost.Verifier.Accept = false;
    global.ScreenSave()->KeyDown();
    EXPECT_EQ(FHost.Verifier.Calls, 1);
    EXPECT_EQ(FHost.Ends, 0);
    EXPECT_LT(platform::CursorDisplayCount(), 0) << "the pointer is hidden again";
    EXPECT_TRUE(platform::IsSoundPlaying());
    EXPECT_TRUE(platform::IsScreenSaverRunning());

    FHost.Verifier.Accept = true;
    global.ScreenSave()->KeyDown();
    EXPECT_EQ(FHost.Verifier.Calls, 2);
    EXPECT_EQ(FHost.Ends, 1);
    EXPECT_FALSE(platform::IsSoundPlaying());
}

// Only family 1 yields true and 2 or 3 yield false. Family 0 leaves the optional empty, so neither
// path is chosen.
TEST_F(GlobalTest, CheckPlatformLeavesUnknownFamiliesUnset) {
    TGlobal global(FHost);
    global.CheckPlatform(0);
    EXPECT_FALSE(global.IsWin9x);
    global.CheckPlatform(2);
    EXPECT_EQ(global.IsWin9x, std::optional<bool>(false));
    global.CheckPlatform(3);
    EXPECT_EQ(global.IsWin9x, std::optional<bool>(false));
}

// The preview parser skips two characters and the password parser skips three, so "/P1234" gives
// 1234 and 234. Both parsers accept decimal or 0x/0X hex up to 4294967295. They give nullopt for
// 0, negatives, trailing letters, a bare "0x" and values past 32 bits.
TEST(WindowHandleText, PreviewSkipsTwoCharactersAndPasswordThree) {
    struct Case {
        const char* Line;
        std::optional<TWindowHandle> Preview;
        std::optional<TWindowHandle> Password;
    };
    const std::optional<TWindowHandle> none;
    for (const Case& c :
         {Case{"/p 1234", 1234, 1234}, Case{"/P1234", 1234, 234}, Case{"/p  1234 ", 1234, 1234},
          Case{"/A1234", 1234, 234}, Case{"/a 1234", 1234, 1234}, Case{"/p", none, none},
          Case{"/p ", none, none}, Case{"/p abc", none, none}, Case{"/p 12ab", none, none},
          Case{"/p 0x2a00003", 0x2a00003, 0x2a00003}, Case{"/p 0XFF", 255, 255}, Case{"/p 0", none, none},
          Case{"/p -5", none, none}, Case{"/p 4294967296", none, none},
          Case{"/p 4294967295", 4294967295u, 4294967295u}, Case{"/p 0x", none, none}}) {
        EXPECT_EQ(PreviewParentOf(c.Line), c.Preview) << '"' << c.Line << '"';
        EXPECT_EQ(PasswordParentOf(c.Line), c.Password) << '"' << c.Line << '"';
    }
}

// All three calls end the program, even "/a" and "/a xyz", which have no usable handle. Only
// "/A1234" reaches the changer, and it does so with 234 because three characters are skipped.
TEST_F(GlobalTest, PasswordChangeWithoutAUsableHandleEndsQuietly) {
    TGlobal global(FHost);
    global.Main("/a");
    global.Main("/A1234");
    global.Main("/a xyz");
    EXPECT_EQ(FHost.Changer.Parents, std::vector<TWindowHandle>{234});
    EXPECT_EQ(FHost.Ends, 3);
}

// Terminate undoes the start's side effects and hands the signal to the host instead of the normal
// end. As a result Ends stays 0 and EndSignals records SIGTERM.
TEST_F(GlobalTest, TerminateRestoresTheCursorAndFlagAndStopsTheMusic) {
    TGlobal global(FHost);
    global.Main("/S");
    ASSERT_TRUE(platform::IsSoundPlaying());
    ASSERT_LT(platform::CursorDisplayCount(), 0);
    global.Terminate(SIGTERM);
    EXPECT_GE(platform::CursorDisplayCount(), 0);
    EXPECT_FALSE(platform::IsScreenSaverRunning());
    EXPECT_FALSE(platform::IsSoundPlaying());
    EXPECT_EQ(FHost.Ends, 0);
    EXPECT_EQ(FHost.EndSignals, std::vector<int>{SIGTERM}) << "the program ends by the signal itself";
}

} // namespace
} // namespace saver
