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
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on
#include "testsupport/VirtualDisplay.h"
#include "testsupport/WaitFor.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::OnPath;
using testsupport::TChild;
using testsupport::WaitFor;

constexpr int kScreenWidth = 1000, kScreenHeight = 700;
constexpr const char* kThemeFolder = "/usr/share/plymouth/themes";
constexpr const char* kPictureFolder = "/var/lib/zephrix/plymouth";
// Plymouth's scaling and blending round each channel down, by a step or two.
constexpr int kRounding = 2;
// The logo scaled to the screen's width, and how many of its pixels must be the picture's own.
constexpr int kLogoHeight = kScreenWidth * 400 / 640;
constexpr int kMostOfTheLogo = kScreenWidth * kLogoHeight * 9 / 10;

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
        // It manages the windows mapped once it has announced itself on the root window.
        const Atom check = XInternAtom(FDisplay, "_NET_SUPPORTING_WM_CHECK", False);
        ASSERT_TRUE(WaitFor([&] {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const bool found =
                XGetWindowProperty(FDisplay, DefaultRootWindow(FDisplay), check, 0, 1, False, XA_WINDOW,
                                   &type, &format, &count, &after, &data) == Success &&
                count == 1;
            if (data) XFree(data);
            return found;
        })) << "the window manager started";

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
        ASSERT_TRUE(WaitFor([&] { return Run({"plymouth", "--ping"}) == 0; })) << "the daemon answers";
        ASSERT_EQ(Run({"plymouth", "show-splash"}), 0);
    }

    void QuitSplash() {
        EXPECT_EQ(Run({"plymouth", "--quit"}), 0);
        EXPECT_EQ(FDaemon->WaitExit(20s), 0);
        FDaemon.reset();
    }

    // The screen. The X11 renderer repaints its window only when an X event reaches it, so the
    // pointer is moved first, each time to another place.
    std::unique_ptr<pg::TPixelGraphic> Screen() {
        FPointer = FPointer == 5 ? 9 : 5;
        Run({"xdotool", "mousemove", std::to_string(FPointer), std::to_string(FPointer)});
        XSync(FDisplay, False);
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
        return shot;
    }

    // The screen once it shows what `shows` looks for, or the last one seen within a generous
    // limit; kept as a picture under `name`.
    std::unique_ptr<pg::TPixelGraphic>
    ScreenShowing(const std::string& name, const std::function<bool(const pg::TPixelGraphic&)>& shows) {
        std::unique_ptr<pg::TPixelGraphic> shot;
        WaitFor([&] { return shows(*(shot = Screen())); }, 30s);
        fs::create_directories(ZX_SCREENSHOT_DIR);
        shot->SaveToFile((fs::path(ZX_SCREENSHOT_DIR) / (name + ".png")).string());
        return shot;
    }

    // How a screen compares with a logo as the theme lays it out: 640 x 400 scaled to fit, centred
    // on black. Each screen row shows the nearest picture row; along a row Plymouth's scaling may
    // blend two neighbouring picture pixels where they differ, and nothing else.
    struct TLogoComparison {
        int Outside = 0; // pixels beside the logo that are not black
        int Beyond = 0;  // pixels that are not the picture's
        int Exact = 0;   // pixels of the picture itself
        bool Shown() const { return Outside == 0 && Beyond == 0 && Exact > kMostOfTheLogo; }
    };
    static TLogoComparison CompareWithLogo(const pg::TPixelGraphic& shot, const std::string& pictureName) {
        pg::TPixelGraphic picture;
        picture.LoadFromFile(std::string(kPictureFolder) + "/" + pictureName);
        const int width = kScreenWidth, height = kLogoHeight, top = (kScreenHeight - height) / 2;
        TLogoComparison result;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                const TRgb seen = Rgb(shot.GetPixelColor(x, y));
                if (y < top || y >= top + height) {
                    result.Outside += seen.R + seen.G + seen.B != 0;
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
                result.Beyond +=
                    !(between(seen.R, a.R, b.R) && between(seen.G, a.G, b.G) && between(seen.B, a.B, b.B));
                result.Exact += same(seen, a) || same(seen, b);
            }
        return result;
    }
    static void ExpectShows(const pg::TPixelGraphic& shot, const std::string& pictureName,
                            const std::string& what) {
        const TLogoComparison c = CompareWithLogo(shot, pictureName);
        EXPECT_EQ(c.Outside, 0) << what << ": pixels beside the logo are not black";
        EXPECT_EQ(c.Beyond, 0) << what << ": pixels that are not the picture's";
        EXPECT_GT(c.Exact, kMostOfTheLogo) << what << ": too few pixels of the picture itself";
    }
    std::unique_ptr<pg::TPixelGraphic> ScreenShowingLogo(const std::string& name,
                                                         const std::string& pictureName) {
        return ScreenShowing(
            name, [&](const pg::TPixelGraphic& shot) { return CompareWithLogo(shot, pictureName).Shown(); });
    }

    // What the unit's stop sends when the first logo has been shown long enough.
    // The daemon has carried out the status message once it answers.
    void AskForTheSecondLogo() { ASSERT_EQ(Run({"plymouth", "update", "--status=zephrix-second-logo"}), 0); }

    void ExpectFirstLogoThenSecond(const std::string& mode) {
        StartSplash(mode);
        ExpectShows(*ScreenShowingLogo(mode + "-first", "logow.png"), "logow.png", mode + ", first logo");
        // Other status messages (systemd sends the units' names) change nothing, however often
        // the window is drawn again.
        ASSERT_EQ(Run({"plymouth", "update", "--status=systemd-poweroff.service"}), 0);
        for (int look = 0; look < 3; ++look)
            ExpectShows(*Screen(), "logow.png", mode + ", first logo after another status");
        AskForTheSecondLogo();
        ExpectShows(*ScreenShowingLogo(mode + "-second", "logos.png"), "logos.png", mode + ", second logo");
        QuitSplash();
    }

    // The boot splash's mark: a short bar a sixth of the screen wide, low in the middle; black
    // everywhere else. The pixels lit in the mark and elsewhere.
    static std::pair<int, int> MarkPixels(const pg::TPixelGraphic& shot) {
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
        return {lit, elsewhere};
    }
    static bool ShowsOnlyTheMark(const pg::TPixelGraphic& shot) {
        const auto [lit, elsewhere] = MarkPixels(shot);
        return elsewhere == 0 && lit > kScreenWidth / 6;
    }
    static void ExpectOnlyTheMark(const pg::TPixelGraphic& shot, const std::string& what) {
        const auto [lit, elsewhere] = MarkPixels(shot);
        EXPECT_EQ(elsewhere, 0) << what;
        EXPECT_GT(lit, kScreenWidth / 6) << what;
    }

    fs::path FScratch;
    std::optional<testsupport::TVirtualDisplay> FServer;
    Display* FDisplay = nullptr;
    std::optional<TChild> FWindowManager;
    std::optional<TChild> FDaemon;
    int FPointer = 5;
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
    const auto shot = ScreenShowing("boot", ShowsOnlyTheMark);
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
    const std::string name = std::string("folder-") + GetParam().Name;
    ExpectOnlyTheMark(*ScreenShowing(name + "-first", ShowsOnlyTheMark), GetParam().Name);
    AskForTheSecondLogo();
    const auto second = GetParam().SecondLogoShown ? ScreenShowingLogo(name + "-second", "logos.png")
                                                   : ScreenShowing(name + "-second", ShowsOnlyTheMark);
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
