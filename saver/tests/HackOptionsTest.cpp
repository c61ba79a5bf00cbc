// A daemon's command line beside the Windows switches: where to draw, the overrides, and mistakes.
#include "saver/HackOptions.h"

#include "SaverTestSupport.h"
#include "platform/Cursor.h"
#include "platform/ScreenSaverFlag.h"
#include "platform/SoundPlayer.h"
#include "saver/FpsLabel.h"
#include "saver/Global.h"
#include "saver/SoundResource.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace saver {
namespace {

// The line is split into words on spaces, and runs of spaces are skipped, so "  a  b" gives {"a",
// "b"}. There is no quoting. After the last word, find returns npos and the min clamps the end to
// the line's size.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while ((start = line.find_first_not_of(' ', start)) != std::string::npos) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, end - start));
        start = end;
    }
    return words;
}

// A line counts as a daemon command line when its first word is a known option with one or two
// dashes, or when some word starts with two dashes ("x --root", "--s"). A line led by a Windows
// switch ("/S --root", "/c --bogus") keeps the Windows dispatch, as do "-s" and "-rooted".
TEST(HackOptions, AKnownOptionFirstOrTwoDashesAnywhereMakeAHackCommandLine) {
    for (const char* line :
         {"--root", "-root", "--window-id 5", "--window", "--bopplers 3", "--help", "-h", "--fps",
          "--no-clock", "--background=solid", "--bogus --root", "x --root", "--s", "-s --root"})
        EXPECT_TRUE(IsHackCommandLine(Words(line))) << line;
    // The Windows switches and anything else keep their dispatch: "-s" opens the dialog as before.
    for (const char* line : {"", "/S", "/p 1234", "-s", "/c:1234", "-rooted", "/S --root", "/c --bogus"})
        EXPECT_FALSE(IsHackCommandLine(Words(line))) << line;
    // So an unknown option is named wherever it stands.
    EXPECT_EQ(ParseHackOptions(Words("--bogus --root"), nullptr).Error, "unknown option \"--bogus\"");
    // Word order does not change the error: the unknown word is named whether it stands before or
    // after --root.
    EXPECT_EQ(ParseHackOptions(Words("--root --bogus"), nullptr).Error, "unknown option \"--bogus\"");
}

// --root becomes HostWindow when the environment holds a decimal or hex number. It stays
// RootWindow when the variable is unset, empty or junk. --window-id takes its value as the next
// word or after '=' and ignores the environment. --window, or any other option alone, gives
// OwnWindow, and the last target option given wins.
TEST(HackOptions, TargetsAndTheDaemonsWindow) {
    struct Case {
        const char* Line;
        const char* Environment; // $XSCREENSAVER_WINDOW, nullptr when unset
        THackTarget Target;
        TWindowHandle Window;
    };
    const Case cases[] = {
        {"--root", nullptr, THackTarget::RootWindow, 0},
        {"-root", "0x2a00007", THackTarget::HostWindow, 0x2a00007},
        {"--root", "4711", THackTarget::HostWindow, 4711},
        {"--root", "junk", THackTarget::RootWindow, 0},
        {"--root", "", THackTarget::RootWindow, 0},
        {"--window-id 4711", nullptr, THackTarget::HostWindow, 4711},
        {"--window-id 0x1E00003", "99", THackTarget::HostWindow, 0x1E00003},
        {"--window-id=0x10", nullptr, THackTarget::HostWindow, 16},
        {"--window", "99", THackTarget::OwnWindow, 0},
        {"--bopplers 3", nullptr, THackTarget::OwnWindow, 0},
        {"--window-id 12 --window", nullptr, THackTarget::OwnWindow, 0}, // the last one counts
    };
    for (const Case& c : cases) {
        // The variable's text is passed in rather than read here, so each row sets the environment
        // it needs without touching the process.
        const THackOptions options = ParseHackOptions(Words(c.Line), c.Environment);
        EXPECT_EQ(options.Error, "") << c.Line;
        EXPECT_EQ(options.Target, c.Target) << c.Line;
        EXPECT_EQ(options.Window, c.Window) << c.Line;
    }
}

// Each override keeps the setting's key name and its text, in the order given. "--background
// gradient" becomes BG "2". #FF8000 becomes 33023 (0x0080FF), and the plain decimal 16711680
// passes through. Flags become "1" or "0". --fps and --help are not settings and land in their own
// fields.
TEST(HackOptions, OverridesBecomeSettingTexts) {
    const THackOptions options = ParseHackOptions(
        Words("--root --bopplers 300 --background gradient --start-color #FF8000 --end-color=16711680 "
              "--color #0000ff --clock --no-audio --auto-populate --fps"),
        nullptr);
    ASSERT_EQ(options.Error, "");
    std::vector<std::pair<std::string, std::string>> overrides;
    for (const auto& [key, text] : options.Overrides) overrides.emplace_back(key.Name, text);
    // Colours are kept as the settings keep them: red in the low byte.
    EXPECT_EQ(overrides, (std::vector<std::pair<std::string, std::string>>{{"Bopplers", "300"},
                                                                           {"BG", "2"},
                                                                           {"BG_ColorStart", "33023"},
                                                                           {"BG_ColorEnd", "16711680"},
                                                                           {"BG_Color", "16711680"},
                                                                           {"Clock", "1"},
                                                                           {"Audio", "0"},
                                                                           {"AutoPop", "1"}}));
    EXPECT_TRUE(options.Fps);
    EXPECT_FALSE(options.Help);
    EXPECT_TRUE(ParseHackOptions(Words("--window --help"), nullptr).Help);
    // The negative forms and "desktop" are overrides too, one per word, so these four words give
    // four entries.
    EXPECT_EQ(ParseHackOptions(Words("--background desktop --no-clock --audio --no-auto-populate"), nullptr)
                  .Overrides.size(),
              4u);
}

// Each error names the option as typed and, for a bad value, the value itself. Window ids must be
// nonzero and fit 32 bits, and boppler counts must be whole and not negative. Colours must be six
// hex digits after '#' or a decimal below 16777216. A word without dashes is an unknown option,
// and a flag given with '=' is refused by its whole word.
TEST(HackOptions, MistakesAreNamed) {
    struct Case {
        const char* Line;
        const char* Error;
    };
    const Case cases[] = {
        {"--root --frobnicate", "unknown option \"--frobnicate\""},
        {"--root stray", "unknown option \"stray\""},
        {"--window-id", "option \"--window-id\" needs a value"},
        {"--window-id 0", "option \"--window-id\" cannot use the value \"0\""},
        {"--window-id 0x100000000", "option \"--window-id\" cannot use the value \"0x100000000\""},
        {"--bopplers -1", "option \"--bopplers\" cannot use the value \"-1\""},
        {"--bopplers 12abc", "option \"--bopplers\" cannot use the value \"12abc\""},
        {"--background tiles", "option \"--background\" cannot use the value \"tiles\""},
        {"--color #12345", "option \"--color\" cannot use the value \"#12345\""},
        {"--color red", "option \"--color\" cannot use the value \"red\""},
        {"--start-color 16777216", "option \"--start-color\" cannot use the value \"16777216\""},
        {"--clock=1", "option \"--clock=1\" takes no value"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHackOptions(Words(c.Line), nullptr).Error, c.Error) << c.Line;
}

// "#RRGGBB" is reordered so red lands in the low byte: #CC9900 gives 0x0099CC. A decimal is taken
// as already in that order. Empty text, a bare '#', non-hex digits, seven digits, negatives,
// fractions and the 0x form all give nullopt.
TEST(HackOptions, ColoursInBothNotations) {
    EXPECT_EQ(ParseHackColor("#CC9900"), std::optional<std::int32_t>(0x0099CC));
    EXPECT_EQ(ParseHackColor("#ffffff"), std::optional<std::int32_t>(16777215));
    EXPECT_EQ(ParseHackColor("13408512"), std::optional<std::int32_t>(13408512));
    EXPECT_EQ(ParseHackColor("0"), std::optional<std::int32_t>(0));
    for (const char* bad : {"", "#", "#GG0000", "#1234567", "-1", "1.5", "0x10"})
        EXPECT_EQ(ParseHackColor(bad), std::nullopt) << bad;
}

// TearDown also clears the in-memory overrides so one test's command line cannot change the
// settings the next test reads.
class HostedStartTest : public test::SettingsFixture {
protected:
    void TearDown() override {
        StopSound();
        ClearSettingOverrides();
        SettingsFixture::TearDown();
    }
    test::TRecordingHost FHost;
};

// The stored file says gradient, 7 bopplers and sound on; the command line wins with solid, 0 and
// no audio. The cursor count and running flag are left untouched. The override gives no colour, so
// the solid pixel comes from the stored 255. ReadSetting sees "0" until the overrides are cleared,
// and then it sees "7" again.
TEST_F(HostedStartTest, OverridesWinOverStoredSettingsAndTheDaemonKeepsCursorAndInput) {
    WriteSetting(Setting::BG, "2");
    WriteSetting(Setting::BG_Color, "255");
    WriteSetting(Setting::Bopplers, "7");
    WriteSetting(Setting::Audio, "1");
    const int cursorBefore = platform::CursorDisplayCount();
    TGlobal global(FHost);
    global.StartHosted(
        ParseHackOptions(Words("--window --background solid --bopplers 0 --no-audio"), nullptr));
    ASSERT_NE(global.ScreenSave(), nullptr);
    EXPECT_EQ(global.BackgroundMode, 1);
    EXPECT_FALSE(platform::IsSoundPlaying());
    EXPECT_FALSE(platform::IsScreenSaverRunning()) << "nothing is grabbed under a daemon";
    EXPECT_EQ(platform::CursorDisplayCount(), cursorBefore);
    global.ScreenSave()->AnimationTick();
    EXPECT_EQ(global.ScreenSave()->Image().Pixel(100, 100), 0xFFFF0000u) << "the stored colour, solid";
    EXPECT_EQ(global.ScreenSave()->SpriteCount(), 0);
    EXPECT_EQ(ReadSetting(Setting::Bopplers), "0");
    ClearSettingOverrides();
    EXPECT_EQ(ReadSetting(Setting::Bopplers), "7") << "the stored settings are not written";
}

// Under the daemon its settings page owns every option: a value it leaves out (its default) must not
// be taken from the file, and the music waits for --audio. A window of its own reads the file.
TEST_F(HostedStartTest, UnderTheDaemonTheStoredSettingsAreNotRead) {
    WriteSetting(Setting::Audio, "1");
    WriteSetting(Setting::BG, "1");
    WriteSetting(Setting::BG_Color, "255");
    WriteSetting(Setting::Bopplers, "5");
    WriteSetting(Setting::Clock, "1");
    struct Case {
        const char* Line;
        bool Music;
        int Background;
        const char* Bopplers;
        const char* Clock;
        const char* Color;
    };
    // Under the daemon (--root or --window-id), left-out values read as 50, "0" and 13408512, and
    // music plays only with --audio. --window reads the stored 5, "1" and 255 and plays music
    // unless --no-audio.
    const Case cases[] = {
        {"--root", false, 0, "50", "0", "13408512"},
        {"--window-id 7 --bopplers 3 --clock", false, 0, "3", "1", "13408512"},
        {"--root --audio --background solid", true, 1, "50", "0", "13408512"},
        {"--window", true, 1, "5", "1", "255"},
        {"--window --no-audio", false, 1, "5", "1", "255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        TGlobal global(FHost);
        // With "99" as the daemon's window, --root draws into it as a host window, so only the
        // --window rows read the file.
        global.StartHosted(ParseHackOptions(Words(c.Line), "99"));
        EXPECT_EQ(platform::IsSoundPlaying(), c.Music);
        EXPECT_EQ(global.BackgroundMode, c.Background);
        EXPECT_EQ(ReadSetting(Setting::Bopplers), c.Bopplers);
        EXPECT_EQ(ReadSetting(Setting::Clock), c.Clock);
        EXPECT_EQ(ReadSetting(Setting::BG_Color), c.Color);
        StopSound();
        // The overrides are cleared after each row so the next row's expectations rest on the
        // stored file alone.
        ClearSettingOverrides();
    }
}

// Every switch the daemon's settings program may put on the command line is one the saver takes.
TEST(HackOptions, TheDaemonsDescriptionUsesOnlyOptionsTheSaverTakes) {
    std::ifstream in(FROLICADE_XML);
    ASSERT_TRUE(in) << FROLICADE_XML;
    const std::string xml{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> line;
    int found = 0;
    // Every attribute arg="...", arg-set="..." and arg-unset="...".
    for (std::size_t at = xml.find(" arg"); at != std::string::npos; at = xml.find(" arg", at + 1)) {
        std::size_t value = at + 4;
        for (const std::string_view suffix : {"-set", "-unset"})
            if (xml.compare(value, suffix.size(), suffix) == 0) value += suffix.size();
        if (xml.compare(value, 2, "=\"") != 0) continue;
        value += 2;
        std::string text = xml.substr(value, xml.find('"', value) - value);
        const bool colour = text.find("color") != std::string::npos;
        // Only the first '%' is replaced, with a sample colour for colour options and 120
        // otherwise, so the value parsers are checked as well.
        if (const auto percent = text.find('%'); percent != std::string::npos)
            text.replace(percent, 1, colour ? "#336699" : "120");
        for (const std::string& word : Words(text)) line.push_back(word);
        ++found;
    }
    // Requiring more than ten hits stops a scan that finds nothing from passing trivially.
    EXPECT_GT(found, 10) << "the widgets were read";
    // All widgets' words are joined into one line, as if every option were set at once. With no
    // environment, the target must stay RootWindow, so no switch in the description selects
    // another window.
    ASSERT_TRUE(IsHackCommandLine(line));
    const THackOptions options = ParseHackOptions(line, nullptr);
    EXPECT_EQ(options.Error, "");
    EXPECT_EQ(options.Target, THackTarget::RootWindow);
}

TEST(FpsMeter, FiguresOverEachSecondAsWhiteTextOnBlack) {
    TFpsMeter meter;
    EXPECT_TRUE(meter.Tick(0, 500));
    EXPECT_EQ(meter.Text(), "FPS: --  CPU: --");
    bool changed = false;
    for (int i = 1; i <= 64; ++i) changed = meter.Tick(i * 15.625, 500 + i * 1.5625);
    EXPECT_TRUE(changed) << "the 64th tick completes the second";
    EXPECT_EQ(meter.Text(), "FPS: 64.0  CPU: 10.0%");
    EXPECT_FALSE(meter.Tick(1100, 600));
    ASSERT_EQ(meter.Image().Width(), TFpsMeter::WidthPx);
    const auto& pixels = meter.Image().Pixels();
    const long white = std::count(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
    const long black = std::count(pixels.begin(), pixels.end(), 0xFF000000u);
    EXPECT_GT(white, 50) << "the text is drawn";
    EXPECT_GT(black, TFpsMeter::WidthPx * TFpsMeter::HeightPx / 2) << "on a black box";
}

} // namespace
} // namespace saver
