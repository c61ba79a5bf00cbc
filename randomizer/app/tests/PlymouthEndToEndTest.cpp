// The Plymouth theme "zephrix" shown by the real plymouthd with its X11 renderer under Xvfb and a
// window manager: the first logo, the second when the unit's status message asks for it, in
// shutdown and in reboot mode; the mark instead of a logo that cannot be read, whatever the
// pictures' folder holds; and the quiet boot splash. The daemon runs in a private mount and network namespace: the theme,
// the pictures and the daemon's settings are mounted over the machine's there, and its socket is
// private, so neither the selected theme nor a running daemon is touched.
#include "pgraphic/PixelGraphic.h"

#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include "testsupport/VirtualDisplay.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sched.h>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::OnPath;
using testsupport::TChild;

constexpr int kScreenWidth = 1000, kScreenHeight = 700;
constexpr const char* kThemeFolder = "/usr/share/plymouth/themes";
constexpr const char* kPictureFolder = "/var/lib/zephrix/plymouth";
// Plymouth's scaling and blending round each channel down, by a step or two.
constexpr int kRounding = 2;

struct TRgb {
    int R, G, B;
};

TRgb Rgb(pg::TRGB c) {
    return {pg::GetRValue(c), pg::GetGValue(c), pg::GetBValue(c)};
}

class PlymouthEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        if (::getuid() != 0)
            GTEST_SKIP() << "plymouthd needs root, and so do the private mounts that keep the machine's "
                            "Plymouth theme untouched: run this test as root";
        for (const char* program : {"plymouthd", "plymouth", "Xvfb", "openbox", "xdotool"})
            if (!OnPath(program)) GTEST_SKIP() << program << " is not installed (see scripts/install-deps)";
        if (!fs::exists(kThemeFolder) || !fs::exists("/etc/plymouth"))
            GTEST_SKIP() << "plymouth is not installed (see scripts/install-deps)";
        ASSERT_EQ(::unshare(CLONE_NEWNS | CLONE_NEWNET), 0) << "no private namespaces";
        ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);

        FScratch = fs::temp_directory_path() / ("zephrix-plymouth-e2e-" + std::to_string(::getpid()));
        fs::remove_all(FScratch);
        fs::create_directories(FScratch / "app");
        // The X server first: it keeps its compiled keymaps in /var/lib, which is mounted over below.
        FServer.emplace(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24");
        ASSERT_FALSE(FServer->Name().empty()) << "Xvfb did not start";
        FDisplay = XOpenDisplay(FServer->Name().c_str());
        ASSERT_NE(FDisplay, nullptr);
        // Plymouth's X11 renderer draws nothing without a window manager. Left to itself, the window
        // manager sometimes frames the splash window a pixel off the corner: here it never does.
        std::ofstream(FScratch / "openbox.xml")
            << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
               "<applications><application class=\"*\"><decor>no</decor><fullscreen>yes</fullscreen>"
               "<position force=\"yes\"><x>0</x><y>0</y></position></application></applications>"
               "</openbox_config>\n";
        FWindowManager.emplace(
            std::vector<std::string>{"openbox", "--config-file", (FScratch / "openbox.xml").string()}, Env());
        std::this_thread::sleep_for(1s);

        // The daemon's state folders are private too, and nothing of the machine's theme shows.
        for (const char* folder : {kThemeFolder, "/etc/plymouth", "/var/lib", "/run"})
            ASSERT_EQ(::mount("tmpfs", folder, "tmpfs", 0, nullptr), 0) << folder;
        fs::copy(ZX_PLYMOUTH_THEME, fs::path(kThemeFolder) / "zephrix");
        std::ofstream("/etc/plymouth/plymouthd.conf") << "[Daemon]\nTheme=zephrix\nShowDelay=0\n";
        MakePictures();
    }
    void TearDown() override {
        FWindowManager.reset();
        if (FDisplay) XCloseDisplay(FDisplay);
        FServer.reset();
        if (!FScratch.empty()) fs::remove_all(FScratch);
    }

    std::map<std::string, std::string> Env() const { return {{"DISPLAY", FServer->Name()}}; }

    // The pictures as the unit makes them: an installed program with XDG_CONFIG_HOME set, so the
    // settings come from the system-wide file, here with a red first logo. One known message.
    void MakePictures() {
        const fs::path prefix = FScratch / "usr";
        for (const char* folder : {"lib/zephrix", "bin", "share/zephrix"}) fs::create_directories(prefix / folder);
        fs::copy(fs::path(ZEPHRIX_PROGRAM), prefix / "lib/zephrix/zephrix");
        fs::create_symlink("../lib/zephrix/zephrix", prefix / "bin/zephrix");
        std::ofstream(prefix / "share/zephrix/zephrix.txt")
            << "[Header]\nFormat=Q&A\nDescription=Test\n\n[Data]\nQ: Who shuts down?\nA: Not me.\n";
        fs::create_directories(FScratch / "etc" / "zephrix");
        std::ofstream(FScratch / "etc" / "zephrix" / "zephrix.INI") << "[First Logo]\nColor1=255\n";
        TChild zephrix({(prefix / "bin/zephrix").string(), "/AUTO", "--plymouth", kPictureFolder},
                       {{"XDG_CONFIG_HOME", (FScratch / "etc").string()}});
        ASSERT_EQ(zephrix.WaitExit(60s), 0);
    }

    int Run(std::vector<std::string> args) {
        TChild child(std::move(args), Env());
        return child.WaitExit(20s).value_or(-1);
    }

    // Starts the daemon in `mode` and shows the splash; the daemon answers pings once it is up.
    void StartSplash(const std::string& mode) {
        FDaemon.emplace(std::vector<std::string>{"plymouthd", "--no-daemon", "--mode=" + mode,
                                                 "--kernel-command-line=quiet splash",
                                                 "--ignore-serial-consoles"},
                        Env());
        for (int i = 0; i < 100 && Run({"plymouth", "--ping"}) != 0; ++i) std::this_thread::sleep_for(100ms);
        ASSERT_EQ(Run({"plymouth", "show-splash"}), 0);
    }

    void QuitSplash() {
        EXPECT_EQ(Run({"plymouth", "--quit"}), 0);
        EXPECT_EQ(FDaemon->WaitExit(20s), 0);
        FDaemon.reset();
    }

    // The screen. The X11 renderer repaints its window only when an X event reaches it, so the
    // pointer is moved first.
    std::unique_ptr<pg::TPixelGraphic> Screenshot(const std::string& name) {
        Run({"xdotool", "mousemove", "5", "5"});
        Run({"xdotool", "mousemove", "9", "9"});
        std::this_thread::sleep_for(500ms);
        XImage* x = XGetImage(FDisplay, DefaultRootWindow(FDisplay), 0, 0, kScreenWidth, kScreenHeight,
                              AllPlanes, ZPixmap);
        auto shot = std::make_unique<pg::TPixelGraphic>();
        shot->SetSize(kScreenWidth, kScreenHeight, pg::pf24Bit);
        for (int y = 0; y < kScreenHeight; ++y)
            for (int xx = 0; xx < kScreenWidth; ++xx) {
                const unsigned long p = XGetPixel(x, xx, y);
                shot->SetPixelColor(xx, y,
                                    pg::RGB(std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)));
            }
        XDestroyImage(x);
        fs::create_directories(ZX_SCREENSHOT_DIR);
        shot->SaveToFile((fs::path(ZX_SCREENSHOT_DIR) / (name + ".png")).string());
        return shot;
    }

    // The picture fills the screen as the theme lays it out: 640 x 400 scaled to fit, centred on
    // black. Each screen row shows the nearest picture row; along a row Plymouth's scaling may blend
    // two neighbouring picture pixels where they differ, and nothing else.
    static void ExpectShows(const pg::TPixelGraphic& shot, const std::string& pictureName,
                            const std::string& what) {
        pg::TPixelGraphic picture;
        picture.LoadFromFile(std::string(kPictureFolder) + "/" + pictureName);
        const int width = kScreenWidth, height = kScreenWidth * 400 / 640, top = (kScreenHeight - height) / 2;
        int outside = 0, beyond = 0, exact = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const TRgb seen = Rgb(shot.GetPixelColor(x, y));
                if (y < top || y >= top + height) {
                    outside += seen.R + seen.G + seen.B != 0;
                    continue;
                }
                int row = 0;
                while ((row + 1) * height / 400 <= y - top) ++row;
                const double p = double(x) * 639 / (width - 1);
                const int left = std::min(int(p), 639), right = std::min(left + 1, 639);
                const TRgb a = Rgb(picture.GetPixelColor(left, row)),
                           b = Rgb(picture.GetPixelColor(right, row));
                const auto between = [](int v, int u, int w) {
                    return v >= std::min(u, w) - kRounding && v <= std::max(u, w) + kRounding;
                };
                const auto same = [](TRgb u, TRgb v) {
                    return std::abs(u.R - v.R) <= kRounding && std::abs(u.G - v.G) <= kRounding &&
                           std::abs(u.B - v.B) <= kRounding;
                };
                beyond +=
                    !(between(seen.R, a.R, b.R) && between(seen.G, a.G, b.G) && between(seen.B, a.B, b.B));
                exact += same(seen, a) || same(seen, b);
            }
        EXPECT_EQ(outside, 0) << what << ": pixels beside the logo are not black";
        EXPECT_EQ(beyond, 0) << what << ": pixels that are not the picture's";
        EXPECT_GT(exact, width * height * 9 / 10) << what << ": too few pixels of the picture itself";
    }

    // What the unit's stop sends when the first logo has been shown long enough.
    void AskForTheSecondLogo() {
        ASSERT_EQ(Run({"plymouth", "update", "--status=zephrix-second-logo"}), 0);
        std::this_thread::sleep_for(500ms);
    }

    void ExpectFirstLogoThenSecond(const std::string& mode) {
        StartSplash(mode);
        std::this_thread::sleep_for(1s);
        ExpectShows(*Screenshot(mode + "-first"), "logow.png", mode + ", first logo");
        // Other status messages (systemd sends the units' names) change nothing.
        ASSERT_EQ(Run({"plymouth", "update", "--status=systemd-poweroff.service"}), 0);
        std::this_thread::sleep_for(500ms);
        ExpectShows(*Screenshot(mode + "-still-first"), "logow.png", mode + ", first logo after another status");
        AskForTheSecondLogo();
        ExpectShows(*Screenshot(mode + "-second"), "logos.png", mode + ", second logo");
        QuitSplash();
    }

    // The boot splash's mark: a short bar a sixth of the screen wide, low in the middle; black
    // everywhere else.
    static void ExpectOnlyTheMark(const pg::TPixelGraphic& shot, const std::string& what) {
        const int markLeft = (kScreenWidth - kScreenWidth / 6) / 2, markTop = kScreenHeight * 5 / 6;
        int lit = 0, elsewhere = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const TRgb c = Rgb(shot.GetPixelColor(x, y));
                const bool inMark =
                    x >= markLeft && x < markLeft + kScreenWidth / 6 && y >= markTop && y < markTop + 4;
                if (c.R + c.G + c.B == 0) continue;
                (inMark ? lit : elsewhere)++;
            }
        EXPECT_EQ(elsewhere, 0) << what;
        EXPECT_GT(lit, kScreenWidth / 6) << what;
    }

    fs::path FScratch;
    std::optional<testsupport::TVirtualDisplay> FServer;
    Display* FDisplay = nullptr;
    std::optional<TChild> FWindowManager;
    std::optional<TChild> FDaemon;
};

// Each mode on a fresh X server: a window manager may place a later window differently.
TEST_F(PlymouthEndToEnd, ShutdownShowsTheFirstLogoThenTheSecond) {
    ExpectFirstLogoThenSecond("shutdown");
    // The system-wide settings were used.
    pg::TPixelGraphic first;
    first.LoadFromFile(std::string(kPictureFolder) + "/logow.png");
    const TRgb corner = Rgb(first.GetPixelColor(0, 0));
    EXPECT_TRUE(corner.R > 200 && corner.G < 40 && corner.B < 40)
        << corner.R << " " << corner.G << " " << corner.B;
}

TEST_F(PlymouthEndToEnd, RebootShowsTheFirstLogoThenTheSecond) {
    ExpectFirstLogoThenSecond("reboot");
}

TEST_F(PlymouthEndToEnd, BootShowsOnlyAQuietMarkOnBlack) {
    StartSplash("boot");
    std::this_thread::sleep_for(2s);
    const auto shot = Screenshot("boot");
    QuitSplash();
    ExpectOnlyTheMark(*shot, "boot");
}

// Until a boot has made the pictures, or when they are broken, the shutdown splash still shows (the
// daemon crashed on a script that made no sprite), and a second logo that can be read follows.
struct TFolderState {
    const char* Name;
    std::function<void(const fs::path& folder)> Prepare;
    bool SecondLogoShown;
};
void PrintTo(const TFolderState& state, std::ostream* out) {
    *out << state.Name;
}

class PlymouthPictureFolder : public PlymouthEndToEnd, public testing::WithParamInterface<TFolderState> {};

TEST_P(PlymouthPictureFolder, ShutdownShowsTheMarkInsteadOfALogoItCannotRead) {
    const fs::path folder = kPictureFolder;
    GetParam().Prepare(folder);
    StartSplash("shutdown");
    std::this_thread::sleep_for(1s);
    ExpectOnlyTheMark(*Screenshot(std::string("folder-") + GetParam().Name + "-first"), GetParam().Name);
    AskForTheSecondLogo();
    const auto second = Screenshot(std::string("folder-") + GetParam().Name + "-second");
    if (GetParam().SecondLogoShown)
        ExpectShows(*second, "logos.png", GetParam().Name);
    else
        ExpectOnlyTheMark(*second, GetParam().Name);
    QuitSplash();
}

INSTANTIATE_TEST_SUITE_P(
    States, PlymouthPictureFolder,
    testing::Values(
        TFolderState{"empty",
                     [](const fs::path& folder) {
                         fs::remove(folder / "logow.png");
                         fs::remove(folder / "logos.png");
                     },
                     false},
        TFolderState{"only_the_second", [](const fs::path& folder) { fs::remove(folder / "logow.png"); }, true},
        TFolderState{"broken",
                     [](const fs::path& folder) {
                         // Both cut short after the header: no rows to read.
                         for (const char* name : {"logow.png", "logos.png"}) fs::resize_file(folder / name, 100);
                     },
                     false},
        TFolderState{"garbage",
                     [](const fs::path& folder) {
                         std::ofstream(folder / "logow.png") << "not a picture";
                         fs::remove(folder / "logos.png");
                     },
                     false},
        TFolderState{"a_folder_in_its_place",
                     [](const fs::path& folder) {
                         fs::remove(folder / "logow.png");
                         fs::create_directory(folder / "logow.png");
                     },
                     true}),
    [](const testing::TestParamInfo<TFolderState>& state) { return std::string(state.param.Name); });

} // namespace
