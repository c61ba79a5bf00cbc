// The real frolicade on Wayland compositors the tests start themselves, headless: sway (layer shell,
// screen copy, a bar at the top) and weston (neither, a panel at the top). What the output shows is
// read with the compositors' own screenshot tools; keys come from a virtual keyboard, the pointer
// from sway's cursor commands over a virtual pointer plugged in by the test.
#include "HeadlessCompositor.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/WaitFor.h"

#include <QImage>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using saver::test::THeadlessCompositor;
using TKind = THeadlessCompositor::TKind;
using testsupport::TChild;
using testsupport::WaitFor;

constexpr int ScreenPixels = THeadlessCompositor::Width * THeadlessCompositor::Height;
constexpr std::uint32_t Red = 0xFF0000;
constexpr std::uint32_t DesktopColour = THeadlessCompositor::DesktopColour;
// The saver's own desktop colour, shown where the compositor lends no picture of the desktop.
constexpr std::uint32_t SaverDesktopColour = 0x008080;

// How many pixels of `area` have `colour` (0xRRGGBB).
long Count(const QImage& image, std::uint32_t colour, QRect area = {}) {
    if (image.isNull()) return 0;
    if (area.isNull()) area = image.rect();
    long count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == colour;
    return count;
}

// How many pixels differ between two pictures of the output.
long Differing(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull() || a.size() != b.size()) return 0;
    long count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return count;
}

const QRect TopRows(0, 0, THeadlessCompositor::Width, 8);

class WaylandEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Short: the compositor's socket lies in it, and a socket's path has room for 107 bytes only.
        static int tests = 0;
        FDir =
            fs::temp_directory_path() / ("fwl-" + std::to_string(::getpid()) + "-" + std::to_string(++tests));
        fs::remove_all(FDir);
        fs::create_directories(FDir / "config");
    }
    void TearDown() override {
        FCompositor.reset();
        fs::remove_all(FDir);
    }

    // Starts the compositor; false (with the reason given) when it cannot run or does not come up.
    bool Start(TKind kind, const std::vector<std::string>& swayOutputs = {"mode --custom 640x480"}) {
        FCompositor = std::make_unique<THeadlessCompositor>(kind, FDir / "c", swayOutputs);
        EXPECT_TRUE(FCompositor->Ready()) << "the compositor did not come up:\n" << FCompositor->Log();
        return FCompositor->Ready();
    }

    std::map<std::string, std::string> Environment() const {
        auto env = FCompositor->Environment();
        env.insert({{"XDG_CONFIG_HOME", (FDir / "config").string()},
                    {"QT_QPA_PLATFORM", ""}, // the test runner asks for offscreen; here Qt chooses
                    {"SDL_AUDIODRIVER", "disk"},
                    {"SDL_DISKAUDIOFILE", (FDir / "audio.raw").string()},
                    {"SDL_DISKAUDIODELAY", "1"}});
        return env;
    }
    std::unique_ptr<TChild> StartFrolicade(const std::string& mode = "/S") {
        return std::make_unique<TChild>(std::vector<std::string>{FROLICADE_PATH, mode}, Environment(),
                                        (FDir / "stderr.txt").string());
    }
    // What the saver said on stderr (SDL's disk driver says its own piece, which is left out).
    std::string Said() const {
        std::ifstream in(FDir / "stderr.txt");
        std::string said;
        for (std::string line; std::getline(in, line);)
            if (!line.starts_with("CRITICAL:")) said += line + "\n";
        return said;
    }
    void WriteSettings(const std::string& text) {
        std::ofstream(FDir / "config" / "Frolicade.ini") << "[Settings]\r\n" << text;
    }

    // Presses a key on a virtual keyboard until the saver ends (the keyboard is new to the seat each
    // time, and a saver may take a moment to ask for it), and returns its exit code.
    std::optional<int> PressKeysUntilItEnds(TChild& saver) {
        std::optional<int> code;
        WaitFor(
            [&] {
                TChild key({"wtype", "-s", "300", "-k", "a"}, FCompositor->Environment());
                key.WaitExit(20s);
                code = saver.WaitExit(2s);
                return code.has_value();
            },
            60s);
        return code;
    }

    fs::path FDir;
    std::unique_ptr<THeadlessCompositor> FCompositor;
};

TEST_F(WaylandEndToEnd, OnSwayTheDesktopDancesToTheMusicUntilAKeyEndsIt) {
    if (const auto missing = THeadlessCompositor::Missing(TKind::Sway)) GTEST_SKIP() << *missing;
    ASSERT_TRUE(Start(TKind::Sway));
    const QImage before = FCompositor->Screenshot();
    auto saver = StartFrolicade();
    QImage shot;
    EXPECT_TRUE(WaitFor([&] {
        shot = FCompositor->Screenshot();
        return Count(shot, DesktopColour) > ScreenPixels / 2 && Differing(shot, before) > 5000;
    })) << "the desktop copied from the compositor, bar and all, with fifty Bopplers over it";
    shot.save(QString::fromStdString((FDir / "sway-saver.png").string()));
    EXPECT_TRUE(WaitFor([&] {
        return fs::exists(FDir / "audio.raw") && fs::file_size(FDir / "audio.raw") > 0;
    })) << "the music plays";
    EXPECT_EQ(Said(), "") << "the desktop picture was lent";

    EXPECT_EQ(PressKeysUntilItEnds(*saver), std::optional<int>(0));
    EXPECT_TRUE(WaitFor([&] { return FCompositor->Screenshot() == before; }))
        << "the desktop is back as it was";
}

TEST_F(WaylandEndToEnd, OnSwayTheSaverCoversTheBarAndOnlyAPointerJumpEndsIt) {
    if (const auto missing = THeadlessCompositor::Missing(TKind::Sway)) GTEST_SKIP() << *missing;
    ASSERT_TRUE(Start(TKind::Sway));
    ASSERT_LT(Count(FCompositor->Screenshot(), DesktopColour, TopRows),
              TopRows.width() * TopRows.height() / 2)
        << "the bar lies at the top";
    const fs::path plugged = FDir / "pointer-plugged-in";
    TChild pointer({PLUG_IN_POINTER_PATH, plugged.string()}, FCompositor->Environment());
    ASSERT_TRUE(WaitFor([&] { return fs::exists(plugged); })) << "a pointer is plugged into the seat";

    WriteSettings("BG=1\r\nBG_Color=255\r\nBopplers=0\r\n");
    auto saver = StartFrolicade();
    EXPECT_TRUE(WaitFor([&] { return Count(FCompositor->Screenshot(), Red) == ScreenPixels; }))
        << "the colour covers the whole output, the bar too";

    ASSERT_TRUE(FCompositor->Sway({"seat", "-", "cursor", "set", "100", "100"}));
    EXPECT_TRUE(WaitFor([&] { return Count(FCompositor->Screenshot(true), Red) == ScreenPixels; }))
        << "the pointer is hidden over the saver";
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(FCompositor->Sway({"seat", "-", "cursor", "move", "3", "3"}));
    ASSERT_TRUE(FCompositor->Sway({"seat", "-", "cursor", "press", "button1"}));
    ASSERT_TRUE(FCompositor->Sway({"seat", "-", "cursor", "release", "button1"}));
    EXPECT_FALSE(saver->WaitExit(1s)) << "slow moves and a click never end it";

    ASSERT_TRUE(FCompositor->Sway({"seat", "-", "cursor", "move", "200", "150"}));
    EXPECT_EQ(saver->WaitExit(20s), std::optional<int>(0)) << "a jump ends it";
}

// The clock is laid over the picture in the lower right corner.
TEST_F(WaylandEndToEnd, OnSwayTheClockShowsAndASecondSaverEndsAtOnceWithoutSound) {
    if (const auto missing = THeadlessCompositor::Missing(TKind::Sway)) GTEST_SKIP() << *missing;
    ASSERT_TRUE(Start(TKind::Sway));
    WriteSettings("BG=1\r\nBG_Color=255\r\nBopplers=0\r\nClock=1\r\n");
    auto first = StartFrolicade();
    const QRect corner(520, 440, 120, 40);
    EXPECT_TRUE(WaitFor([&] {
        const QImage shot = FCompositor->Screenshot();
        const long inCorner = Count(shot, Red, corner);
        return Count(shot, Red) - inCorner == ScreenPixels - corner.width() * corner.height() &&
               inCorner < corner.width() * corner.height() - 500;
    })) << "the colour everywhere but the clock in the corner";
    auto env = Environment();
    env["SDL_DISKAUDIOFILE"] = (FDir / "second.raw").string();
    TChild second({FROLICADE_PATH, "/s"}, env);
    EXPECT_EQ(second.WaitExit(20s), std::optional<int>(0));
    EXPECT_FALSE(fs::exists(FDir / "second.raw")) << "the second start plays nothing";
    EXPECT_FALSE(first->WaitExit(0ms)) << "the first saver runs on";
}

// Every output is covered, each with its part of one picture laid out as the outputs are.
TEST_F(WaylandEndToEnd, OnSwayEveryOutputIsCovered) {
    if (const auto missing = THeadlessCompositor::Missing(TKind::Sway)) GTEST_SKIP() << *missing;
    ASSERT_TRUE(
        Start(TKind::Sway, {"mode --custom 640x480 position 0 0", "mode --custom 320x240 position 640 0"}));
    const QImage before = FCompositor->Screenshot();
    ASSERT_EQ(before.size(), QSize(960, 480)) << "both outputs side by side";
    WriteSettings("BG=1\r\nBG_Color=255\r\nBopplers=0\r\n");
    auto saver = StartFrolicade();
    EXPECT_TRUE(WaitFor([&] {
        const QImage shot = FCompositor->Screenshot();
        return Count(shot, Red, {0, 0, 640, 480}) == ScreenPixels &&
               Count(shot, Red, {640, 0, 320, 240}) == 320 * 240;
    })) << "both outputs show the colour";
}

// The README's recipe: swayidle starts the saver once the session has been idle for the timeout.
TEST_F(WaylandEndToEnd, OnSwayTheIdleDaemonStartsTheSaver) {
    if (const auto missing = THeadlessCompositor::Missing(TKind::Sway)) GTEST_SKIP() << *missing;
    if (!testsupport::OnPath("swayidle")) GTEST_SKIP() << "swayidle is not installed";
    ASSERT_TRUE(Start(TKind::Sway));
    WriteSettings("BG=1\r\nBG_Color=255\r\nBopplers=0\r\n");
    TChild idle({"swayidle", "timeout", "1", std::string(FROLICADE_PATH) + " /S"}, Environment());
    EXPECT_TRUE(WaitFor([&] { return Count(FCompositor->Screenshot(), Red) == ScreenPixels; }))
        << "the saver covers the output after a second without input";
}

// Weston offers neither the layer shell nor a copy of the screen: the saver is a full-screen window,
// over the panel all the same, on its desktop colour, and says so once.
TEST_F(WaylandEndToEnd, OnWestonAFullScreenWindowCoversThePanelOnTheSaversOwnColour) {
    if (const auto missing = THeadlessCompositor::Missing(TKind::Weston)) GTEST_SKIP() << *missing;
    ASSERT_TRUE(Start(TKind::Weston));
    ASSERT_LT(Count(FCompositor->Screenshot(), DesktopColour, TopRows),
              TopRows.width() * TopRows.height() / 2)
        << "the panel lies at the top";
    WriteSettings("Bopplers=0\r\n");
    auto saver = StartFrolicade();
    QImage shot;
    EXPECT_TRUE(WaitFor([&] {
        shot = FCompositor->Screenshot();
        return Count(shot, SaverDesktopColour) == ScreenPixels;
    })) << "the saver's desktop colour covers the whole output, the panel too";
    shot.save(QString::fromStdString((FDir / "weston-saver.png").string()));
    EXPECT_EQ(Said(),
              "frolicade: the compositor lends no picture of the desktop; its colour is shown instead\n");

    ::kill(saver->Pid(), SIGTERM);
    EXPECT_TRUE(saver->WaitExit(10s));
    EXPECT_EQ(saver->EndSignal(), std::optional<int>(SIGTERM));
}

TEST_F(WaylandEndToEnd, TheSettingsDialogOpensOnWaylandWithoutAnXDisplay) {
    if (const auto missing = THeadlessCompositor::Missing(TKind::Weston)) GTEST_SKIP() << *missing;
    ASSERT_TRUE(Start(TKind::Weston));
    const QImage before = FCompositor->Screenshot();
    auto dialog = StartFrolicade("/c");
    QImage shot;
    EXPECT_TRUE(WaitFor([&] {
        shot = FCompositor->Screenshot();
        return Count(shot, DesktopColour) < Count(before, DesktopColour) - 100 * 100;
    })) << "a window opens on the desktop";
    shot.save(QString::fromStdString((FDir / "weston-dialog.png").string()));
    EXPECT_FALSE(dialog->WaitExit(0ms)) << Said();
    EXPECT_EQ(Said().find("cannot open display"), std::string::npos);
}

} // namespace
