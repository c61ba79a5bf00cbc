// The real frolicade under a private Xvfb: what the screen shows, how it ends, the single-instance
// rule and the music loop captured with SDL's disk audio driver.
// gtest first: the X11 headers define None and Bool as macros.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include "SaverTestSupport.h"
#include "X11HostedOutput.h"
#include "platform/WaveFile.h"
#include "saver/Resources.h"
#include "saver/ScreenSave.h"
#include "testsupport/VirtualDisplay.h"
#include "testsupport/WaitFor.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::OnPath;
using testsupport::TChild;
using testsupport::WaitFor;

class EndToEnd : public ::testing::Test {
protected:
    static constexpr unsigned long RootColour = 0x204080;

    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        FDir = fs::temp_directory_path() / ("frolicade-e2e-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(FDir / "config");
        fs::permissions(FDir, fs::perms::owner_all); // it is the programs' runtime folder too
        // -noreset keeps the root colour when the last client disconnects.
        FServer.emplace("640x480x24", std::vector<std::string>{"-noreset"});
        FDisplayName = FServer->Name();
        ASSERT_FALSE(FDisplayName.empty()) << "Xvfb did not start";
        FDisplay = XOpenDisplay(FDisplayName.c_str());
        ASSERT_NE(FDisplay, nullptr);
        const Window root = DefaultRootWindow(FDisplay);
        XSetWindowBackground(FDisplay, root, RootColour);
        XClearWindow(FDisplay, root);
        XSync(FDisplay, False);
    }
    void TearDown() override {
        if (FDisplay) XCloseDisplay(FDisplay);
        FServer.reset();
        if (!FDir.empty()) fs::remove_all(FDir);
    }

    std::map<std::string, std::string> Environment() const {
        return {{"DISPLAY", FDisplayName},
                {"QT_QPA_PLATFORM", "xcb"}, // the test runner asks for offscreen; the saver needs the display
                {"XDG_CONFIG_HOME", (FDir / "config").string()},
                {"SDL_AUDIODRIVER", "disk"},
                {"SDL_DISKAUDIOFILE", (FDir / "audio.raw").string()},
                {"SDL_DISKAUDIODELAY", "1"}, // write far faster than real time: many loops in a second
                {"XDG_RUNTIME_DIR", FDir.string()}};
    }
    std::unique_ptr<TChild> StartSaver(const std::string& args = "/S") {
        return std::make_unique<TChild>(std::vector<std::string>{FROLICADE_PATH, args}, Environment());
    }

    // Starts openbox and waits until it manages the windows mapped from then on: once it has
    // announced itself on the root window.
    std::unique_ptr<TChild> StartWindowManager() {
        auto manager =
            std::make_unique<TChild>(std::vector<std::string>{"openbox", "--sm-disable"},
                                     std::map<std::string, std::string>{{"DISPLAY", FDisplayName}});
        const Atom check = XInternAtom(FDisplay, "_NET_SUPPORTING_WM_CHECK", False);
        EXPECT_TRUE(WaitFor([&] {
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
        return manager;
    }

    bool SaverWindowShown(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            bool found = false;
            if (XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &children, &count)) {
                for (unsigned int i = 0; i < count && !found; ++i) {
                    char* name = nullptr;
                    XWindowAttributes attributes{};
                    if (XFetchName(FDisplay, children[i], &name) && name) {
                        found = std::string(name) == "Screen Saver Main Form" &&
                                XGetWindowAttributes(FDisplay, children[i], &attributes) &&
                                attributes.map_state == IsViewable;
                        XFree(name);
                    }
                }
                XFree(children);
            }
            if (found) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // How many screen pixels have the root colour, and how many do not.
    std::pair<long, long> CountRootColour() {
        XImage* image = XGetImage(FDisplay, DefaultRootWindow(FDisplay), 0, 0, 640, 480, AllPlanes, ZPixmap);
        EXPECT_NE(image, nullptr);
        if (!image) return {0, 0};
        long same = 0, other = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                ((XGetPixel(image, x, y) & 0xFFFFFF) == RootColour ? same : other)++;
        XDestroyImage(image);
        return {same, other};
    }

    // The first viewable top-level window with this caption, or 0 when none shows within `limit`.
    Window WaitForWindow(const std::string& caption, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            Window found = 0;
            if (XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &children, &count)) {
                for (unsigned int i = 0; i < count && !found; ++i) {
                    char* name = nullptr;
                    XWindowAttributes attributes{};
                    if (XFetchName(FDisplay, children[i], &name) && name) {
                        if (std::string(name) == caption &&
                            XGetWindowAttributes(FDisplay, children[i], &attributes) &&
                            attributes.map_state == IsViewable)
                            found = children[i];
                        XFree(name);
                    }
                }
                XFree(children);
            }
            if (found) return found;
            std::this_thread::sleep_for(50ms);
        }
        return 0;
    }

    // The pixels (0xRRGGBB) of a window's rectangle, row by row; empty when it cannot be read.
    std::vector<std::uint32_t> Pixels(Window window, int left, int top, int width, int height) {
        std::vector<std::uint32_t> result;
        XImage* image =
            XGetImage(FDisplay, window, left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image) return result;
        result.reserve(std::size_t(width) * std::size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                result.push_back(std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return result;
    }
    std::vector<std::uint32_t> Screen() { return Pixels(DefaultRootWindow(FDisplay), 0, 0, 640, 480); }

    // Whether the window's _NET_WM_STATE holds the named state.
    bool HasState(Window window, const char* state) {
        const Atom wanted = XInternAtom(FDisplay, state, False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(FDisplay, window, XInternAtom(FDisplay, "_NET_WM_STATE", False), 0, 64, False,
                               XA_ATOM, &type, &format, &count, &after, &data) == Success &&
            data) {
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == wanted;
            XFree(data);
        }
        return found;
    }

    void WriteSettings(const std::string& text) {
        std::ofstream(FDir / "config" / "Frolicade.ini") << "[Settings]\r\n" << text;
    }
    std::string StoredSettings() {
        std::ifstream in(FDir / "config" / "Frolicade.ini");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void Run(std::vector<std::string> args) {
        TChild tool(std::move(args), {{"DISPLAY", FDisplayName}});
        EXPECT_EQ(tool.WaitExit(20s), 0);
    }
    // Clicks at a point of the window, in its own pixels.
    void Click(Window window, int x, int y) {
        Run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
             "click", "1"});
    }

    void PressKey() {
        TChild xdotool({"xdotool", "key", "a"}, {{"DISPLAY", FDisplayName}});
        EXPECT_EQ(xdotool.WaitExit(20s), 0);
    }

    fs::path FDir;
    std::optional<testsupport::TVirtualDisplay> FServer;
    std::string FDisplayName;
    Display* FDisplay = nullptr;
};

TEST_F(EndToEnd, SaverShowsTheDesktopWithDancersAndAKeyEndsIt) {
    auto saver = StartSaver();
    ASSERT_TRUE(SaverWindowShown(20s));
    long desktop = 0, sprites = 0;
    WaitFor([&] {
        std::tie(desktop, sprites) = CountRootColour();
        return desktop > 640 * 480 / 2 && sprites > 5000;
    });
    EXPECT_GT(desktop, 640 * 480 / 2) << "the captured desktop is the background";
    EXPECT_GT(sprites, 5000) << "fifty Bopplers dance over it";
    EXPECT_FALSE(saver->WaitExit(0ms));

    PressKey();
    EXPECT_EQ(saver->WaitExit(20s), std::optional<int>(0));
    const auto [after, rest] = CountRootColour();
    EXPECT_EQ(rest, 0) << "the desktop is back as it was";
}

TEST_F(EndToEnd, SolidColourSettingFillsTheScreen) {
    std::ofstream(FDir / "config" / "Frolicade.ini")
        << "[Settings]\r\nBG=1\r\nBG_Color=255\r\nBopplers=0\r\n";
    auto saver = StartSaver();
    ASSERT_TRUE(SaverWindowShown(20s));
    long red = 0;
    WaitFor([&] {
        const auto screen = Screen();
        red = std::count(screen.begin(), screen.end(), 0xFF0000u);
        return red == 640 * 480;
    });
    EXPECT_EQ(red, 640 * 480);
}

TEST_F(EndToEnd, FillsAScreenOfAnotherSizeAndDrawsAgainWhatAnotherWindowCovered) {
    // Not the size Qt gives a new window of its own accord.
    constexpr int Width = 800, Height = 600;
    XCloseDisplay(FDisplay);
    FDisplay = nullptr;
    FServer.emplace(std::to_string(Width) + "x" + std::to_string(Height) + "x24");
    FDisplayName = FServer->Name();
    FDisplay = XOpenDisplay(FDisplayName.c_str());
    ASSERT_NE(FDisplay, nullptr);
    WriteSettings("BG=1\r\nBG_Color=255\r\nBopplers=0\r\n");
    auto saver = StartSaver();
    ASSERT_TRUE(SaverWindowShown(20s));
    const auto redPixels = [this] {
        long red = 0;
        for (const std::uint32_t p : Pixels(DefaultRootWindow(FDisplay), 0, 0, Width, Height))
            red += p == 0xFF0000;
        return red;
    };
    WaitFor([&] { return redPixels() == Width * Height; });
    ASSERT_EQ(redPixels(), Width * Height);

    // A window that bypasses the window manager too, raised above the saver.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xFFFFFF;
    const Window cover =
        XCreateWindow(FDisplay, DefaultRootWindow(FDisplay), 100, 80, 300, 200, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(FDisplay, cover);
    XSync(FDisplay, False);
    WaitFor([&] { return redPixels() == Width * Height - 300 * 200; });
    EXPECT_EQ(redPixels(), Width * Height - 300 * 200) << "the other window is on top";
    XDestroyWindow(FDisplay, cover);
    XSync(FDisplay, False);
    WaitFor([&] { return redPixels() == Width * Height; });
    EXPECT_EQ(redPixels(), Width * Height) << "the saver's picture is whole again";
    EXPECT_FALSE(saver->WaitExit(0ms));
}

TEST_F(EndToEnd, SecondSaverStartEndsAtOnceWithoutSound) {
    auto first = StartSaver();
    ASSERT_TRUE(SaverWindowShown(20s));
    fs::remove(FDir / "audio.raw");
    auto env = Environment();
    env["SDL_DISKAUDIOFILE"] = (FDir / "second.raw").string();
    TChild second({FROLICADE_PATH, "/s"}, env);
    EXPECT_EQ(second.WaitExit(20s), std::optional<int>(0));
    EXPECT_FALSE(fs::exists(FDir / "second.raw")) << "the second start plays nothing";
    EXPECT_FALSE(first->WaitExit(0ms)) << "the first saver runs on";
}

// Neither needs a display: they end the same with none at all.
TEST_F(EndToEnd, PasswordChangeAndUnusablePreviewHandlesEndQuietly) {
    auto withoutDisplay = Environment();
    withoutDisplay["DISPLAY"] = "";
    withoutDisplay["QT_QPA_PLATFORM"] = "";
    for (const auto& env : {Environment(), withoutDisplay})
        for (const char* line : {"/a 1234", "/A1234", "/a", "/p", "/p abc", "/p 12ab"}) {
            const std::string errors = (FDir / "stderr.txt").string();
            TChild saver({FROLICADE_PATH, line}, env, errors);
            EXPECT_EQ(saver.WaitExit(20s), std::optional<int>(0))
                << line << " on \"" << env.at("DISPLAY") << "\"";
            std::ifstream in(errors);
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            EXPECT_EQ(text, "") << line;
        }
}

// The root window is never a preview host: a pane over the whole desktop would stay there for ever.
TEST_F(EndToEnd, PreviewRefusesTheRootWindow) {
    const std::string errors = (FDir / "stderr.txt").string();
    char id[32];
    std::snprintf(id, sizeof id, "/p %lu", DefaultRootWindow(FDisplay));
    TChild preview({FROLICADE_PATH, id}, Environment(), errors);
    EXPECT_EQ(preview.WaitExit(20s), std::optional<int>(1));
    std::ifstream in(errors);
    char expected[96];
    std::snprintf(expected, sizeof expected,
                  "frolicade: the window 0x%lx is the root window, not a preview window\n",
                  DefaultRootWindow(FDisplay));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
}

// Without a display every mode says so and ends with 1 instead of aborting inside Qt; the password
// change shows nothing and needs none.
TEST_F(EndToEnd, EveryModeButPasswordChangeSaysWhenThereIsNoDisplay) {
    const std::string errors = (FDir / "stderr.txt").string();
    const auto said = [&errors] {
        std::ifstream in(errors);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    for (const char* display : {"", ":99999"}) {
        auto env = Environment();
        env["DISPLAY"] = display;
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"/S"}, {"/c"}, {}, {"/p", "1234"}, {"--root"}, {"--window"}, {"--window-id", "5"}}) {
            std::vector<std::string> line{FROLICADE_PATH};
            line.insert(line.end(), args.begin(), args.end());
            TChild saver(line, env, errors);
            EXPECT_EQ(saver.WaitExit(20s), std::optional<int>(1))
                << line.back() << " on \"" << display << "\"";
            EXPECT_EQ(said(), "frolicade: cannot open display\n") << line.back();
        }
        TChild password({FROLICADE_PATH, "/a", "1234"}, env, errors);
        EXPECT_EQ(password.WaitExit(20s), std::optional<int>(0));
        EXPECT_EQ(said(), "");
    }
}

TEST_F(EndToEnd, MusicIsTheClipLooping) {
    auto saver = StartSaver();
    ASSERT_TRUE(SaverWindowShown(20s));
    const auto clip = platform::ParseWave(saver::FindResource("SOUND", 101));
    ASSERT_TRUE(clip);
    const std::size_t clipSize = clip->Samples.size();
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until &&
           (!fs::exists(FDir / "audio.raw") || fs::file_size(FDir / "audio.raw") < 2 * clipSize + 4096))
        std::this_thread::sleep_for(50ms);
    PressKey();
    EXPECT_EQ(saver->WaitExit(20s), std::optional<int>(0));

    std::ifstream in(FDir / "audio.raw", std::ios::binary);
    const std::vector<std::uint8_t> played{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GE(played.size(), 2 * clipSize + 4096);
    // The device plays silence until it is unpaused; the clip starts somewhere in that silence.
    const auto clipStartsAt = [&](std::size_t start) {
        for (std::size_t i = 0; i < 4096; ++i)
            if (played[start + i] != clip->Samples[i]) return false;
        return true;
    };
    // However long the start took on a busy machine, only silence comes before the clip.
    std::size_t start = 0;
    while (start + 4096 < played.size() && played[start] == 128 && !clipStartsAt(start)) ++start;
    ASSERT_TRUE(clipStartsAt(start)) << "the clip does not start after " << start << " bytes of silence";
    for (std::size_t i = start; i < played.size(); ++i)
        ASSERT_EQ(played[i], clip->Samples[(i - start) % clipSize]) << "byte " << i << " of the played sound";
}

TEST_F(EndToEnd, MusicOffOpensNoAudioDevice) {
    WriteSettings("Audio=0\r\n");
    auto saver = StartSaver();
    ASSERT_TRUE(SaverWindowShown(20s));
    // The music would have started before the dancers came.
    EXPECT_TRUE(WaitFor([&] { return CountRootColour().second > 5000; })) << "the Bopplers dance";
    EXPECT_FALSE(fs::exists(FDir / "audio.raw")) << "nothing is played, not even silence";
    PressKey();
    EXPECT_EQ(saver->WaitExit(20s), std::optional<int>(0));
}

TEST_F(EndToEnd, PreviewDancesInsideTheHostAndEndsWhenTheHostGoes) {
    constexpr std::uint32_t DesktopTeal = 0x008080, HostWhite = 0xFFFFFF;
    for (const bool destroy : {false, true}) {
        const Window host =
            XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 40, 30, 240, 160, 0, 0, HostWhite);
        XMapWindow(FDisplay, host);
        XSync(FDisplay, False);
        char id[32];
        std::snprintf(id, sizeof id, destroy ? "/p 0x%lx" : "/P%lu", host);
        TChild preview({FROLICADE_PATH, id}, Environment());
        long sprite = 0, stray = 0;
        // The first frames: the desktop colour, then the Boppler on it.
        WaitFor([&] {
            const auto shown = Pixels(host, 0, 0, 240, 160);
            if (shown.size() != 240u * 160u) return false;
            sprite = stray = 0;
            for (int y = 0; y < 160; ++y)
                for (int x = 0; x < 240; ++x) {
                    const std::uint32_t p = shown[std::size_t(y * 240 + x)];
                    // The pane covers the whole host, also beyond its 186-pixel picture.
                    if (x >= 45 && x < 105 && y >= 15 && y < 85)
                        sprite += p != DesktopTeal;
                    else
                        stray += p != DesktopTeal;
                }
            return stray == 0 && sprite > 500;
        });
        EXPECT_EQ(stray, 0) << id << ": only the Boppler's rectangle differs from the desktop colour";
        EXPECT_GT(sprite, 500) << id;
        EXPECT_FALSE(preview.WaitExit(0ms)) << id;

        if (destroy)
            XDestroyWindow(FDisplay, host);
        else
            XUnmapWindow(FDisplay, host);
        XSync(FDisplay, False);
        EXPECT_EQ(preview.WaitExit(10s), std::optional<int>(0)) << id;
        if (!destroy) XDestroyWindow(FDisplay, host);
    }
}

TEST_F(EndToEnd, ConfigurationDialogWritesOnOkAndNothingOnCancelOrEscape) {
    struct Case {
        const char* Name;
        std::function<void(Window)> Act;
    };
    const Case cases[] = {
        {"Cancel", [this](Window w) { Click(w, 450 + 28, 255 + 13); }},
        {"Escape",
         [this](Window w) {
             Click(w, 235 + 15, 5 + 10);
             Run({"xdotool", "key", "Escape"});
         }},
        {"OK",
         [this](Window w) {
             Click(w, 235 + 15, 5 + 10);
             Run({"xdotool", "key", "BackSpace", "BackSpace", "BackSpace", "a", "1", "2", "0", "4"});
             Click(w, 385 + 28, 255 + 13);
         }},
    };
    for (const Case& c : cases) {
        WriteSettings("Bopplers=12\r\nBG=1\r\n");
        const std::string before = StoredSettings();
        fs::remove(FDir / "audio.raw");
        TChild dialog({FROLICADE_PATH, "/c"}, Environment());
        const Window window = WaitForWindow("The Frolicade Configuration", 20s);
        ASSERT_NE(window, 0u) << c.Name;
        XWindowAttributes a{};
        ASSERT_TRUE(XGetWindowAttributes(FDisplay, window, &a));
        EXPECT_EQ(a.width, 509) << "7635 twips";
        EXPECT_EQ(a.height, 284) << "4260 twips";
        EXPECT_NEAR(a.x, (640 - 509) / 2, 1) << "centred";
        EXPECT_NEAR(a.y, (480 - 284) / 2, 1) << "centred";
        EXPECT_TRUE(HasState(window, "_NET_WM_STATE_SKIP_TASKBAR")) << "no taskbar button";
        c.Act(window);
        EXPECT_EQ(dialog.WaitExit(20s), std::optional<int>(0)) << c.Name;
        EXPECT_TRUE(fs::exists(FDir / "audio.raw")) << "the music played while the dialog was open";
        if (std::string(c.Name) == "OK") {
            EXPECT_EQ(StoredSettings(), "[Settings]\nBopplers=120\nBG=1\nAudio=1\nAutoPop=0\nClock=0\n"
                                        "BG_Color=13408512\nBG_ColorStart=16777215\nBG_ColorEnd=13408512\n")
                << "a letter beeps, the fourth digit is refused; existing keys keep their place";
        } else {
            EXPECT_EQ(StoredSettings(), before) << c.Name;
        }
    }
}

// The whole colour choice without a mouse, under a window manager as a user has it: Tab to the
// options, an arrow key to choose one (which enables its buttons), Space on a button opens the picker
// at the swatch of the current colour, the arrows and Home move through the grid, Space or Enter
// picks, Tab reaches OK; Enter in the dialog is OK, which writes what was chosen.
TEST_F(EndToEnd, TheColoursAreChosenByKeyboardAlone) {
    if (!OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
    const auto manager = StartWindowManager();
    WriteSettings("Bopplers=12\r\nBG=0\r\n");
    TChild dialog({FROLICADE_PATH, "/c"}, Environment());
    // The name of the window that has the keyboard, as the window manager says.
    const auto active = [this] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string caption;
        if (XGetWindowProperty(FDisplay, DefaultRootWindow(FDisplay),
                               XInternAtom(FDisplay, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            data) {
            const Window window = count ? *reinterpret_cast<Window*>(data) : 0;
            char* name = nullptr;
            if (window && XFetchName(FDisplay, window, &name) && name) {
                caption = name;
                XFree(name);
            }
            XFree(data);
        }
        return caption;
    };
    const auto keysTo = [&](const std::string& caption, std::vector<std::string> keys) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (active() != caption && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(50ms);
        ASSERT_EQ(active(), caption);
        keys.insert(keys.begin(), {"xdotool", "key", "--delay", "50"});
        Run(keys);
    };
    // Count field, three boxes, the options at Desktop; Down chooses Solid Color; Tab to its button.
    keysTo("The Frolicade Configuration", {"Tab", "Tab", "Tab", "Tab", "Down", "Tab", "space"});
    // The grid starts at the colour the swatch had; Home goes to black, two to the right is
    // red 255, green 255, blue 204; Space picks it, Tab goes to OK, Space presses it.
    keysTo("Choose Color", {"Home", "Right", "Right", "space", "Tab", "space"});
    // Back on Pick Color: Shift+Tab to the options, Down to Gradient Background, Tab to its start
    // colour. The grid starts at white (swatch 1); Down to swatch 26, Enter picks, Tab, Space is OK.
    keysTo("The Frolicade Configuration", {"shift+Tab", "Down", "Tab", "space"});
    keysTo("Choose Color", {"Down", "Return", "Tab", "space"});
    keysTo("The Frolicade Configuration", {"Return"});
    ASSERT_EQ(dialog.WaitExit(20s), std::optional<int>(0));
    EXPECT_EQ(StoredSettings(), "[Settings]\nBopplers=12\nBG=2\nAudio=1\nAutoPop=0\nClock=0\n"
                                "BG_Color=" +
                                    std::to_string(255 | 255 << 8 | 204 << 16) + "\nBG_ColorStart=" +
                                    std::to_string(255 | 21 << 8 | 204 << 16) + "\nBG_ColorEnd=13408512\n");
}

// Under a window manager the dialog asks for a dialog window with a close button only; one that
// offers to minimise it anyway cannot lose it, as a minimised dialog would have no taskbar button.
TEST_F(EndToEnd, UnderAWindowManagerTheDialogAsksForACloseButtonOnly) {
    if (!OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
    const auto manager = StartWindowManager();
    TChild dialog({FROLICADE_PATH, "/c"}, Environment());
    // The window manager puts the dialog into a frame of its own: look one level down.
    const auto findClient = [this] {
        Window found = 0;
        Window root = 0, parent = 0, *frames = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &frames, &count)) return found;
        for (unsigned int i = 0; i < count && !found; ++i) {
            Window* children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(FDisplay, frames[i], &root, &parent, &children, &n)) continue;
            for (unsigned int j = 0; j < n && !found; ++j) {
                char* name = nullptr;
                if (XFetchName(FDisplay, children[j], &name) && name) {
                    if (std::string(name) == "The Frolicade Configuration") found = children[j];
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        XFree(frames);
        return found;
    };
    const auto viewable = [this](Window window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(FDisplay, window, &attributes) && attributes.map_state == IsViewable;
    };
    Window client = 0;
    for (int i = 0; i < 400 && !(client && viewable(client)); ++i) {
        client = findClient();
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(client, 0u) << "the dialog is in a window manager's frame";
    ASSERT_TRUE(viewable(client));

    const auto longs = [this, client](const char* property, Atom type) {
        std::vector<unsigned long> values;
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom name = XInternAtom(FDisplay, property, False);
        if (XGetWindowProperty(FDisplay, client, name, 0, 32, False, type == 0 ? name : type, &actual,
                               &format, &count, &after, &data) == Success &&
            data) {
            values.assign(reinterpret_cast<unsigned long*>(data),
                          reinterpret_cast<unsigned long*>(data) + count);
            XFree(data);
        }
        return values;
    };
    const auto motif = longs("_MOTIF_WM_HINTS", 0);
    ASSERT_GE(motif.size(), 3u);
    constexpr unsigned long FunctionsGiven = 1, Minimize = 8, Maximize = 16, Close = 32;
    EXPECT_TRUE(motif[0] & FunctionsGiven);
    EXPECT_EQ(motif[1] & (Minimize | Maximize | Close), Close) << "functions: close, no minimise or maximise";
    EXPECT_EQ(motif[2] & (0x20 | 0x40), 0u) << "decorations: no minimise or maximise button";
    const auto types = longs("_NET_WM_WINDOW_TYPE", XA_ATOM);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE_DIALOG", False));

    Run({"xdotool", "windowminimize", std::to_string(client)});
    // The window manager may hide it for a moment; it comes back, or never goes.
    WaitFor([&] { return !viewable(client); }, 3s);
    EXPECT_TRUE(WaitFor([&] { return viewable(client); })) << "a minimised dialog comes back";
    EXPECT_FALSE(dialog.WaitExit(0ms));
}

TEST_F(EndToEnd, TerminationSignalsEndTheSaverCleanlyWhileTheMusicPlays) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        fs::remove(FDir / "audio.raw");
        auto saver = StartSaver();
        ASSERT_TRUE(SaverWindowShown(20s));
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until &&
               (!fs::exists(FDir / "audio.raw") || fs::file_size(FDir / "audio.raw") == 0))
            std::this_thread::sleep_for(20ms);
        ASSERT_GT(fs::file_size(FDir / "audio.raw"), 0u) << "the music plays";
        ::kill(saver->Pid(), signal);
        EXPECT_TRUE(saver->WaitExit(10s)) << "signal " << signal;
        EXPECT_EQ(saver->EndSignal(), std::optional<int>(signal)) << "it ends by the signal itself";
        EXPECT_EQ(CountRootColour().second, 0) << "the desktop is back";
    }
    // The other modes end on them too: the dialog with its music, and the preview.
    const Window host = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 0, 0, 100, 100, 0, 0, 0);
    XMapWindow(FDisplay, host);
    XSync(FDisplay, False);
    TChild dialog({FROLICADE_PATH, "/c"}, Environment());
    TChild preview({FROLICADE_PATH, "/p " + std::to_string(host)}, Environment());
    ASSERT_NE(WaitForWindow("The Frolicade Configuration", 20s), 0u);
    EXPECT_TRUE(WaitFor([&] { return Pixels(host, 0, 0, 1, 1) == std::vector<std::uint32_t>{0x008080}; }))
        << "the preview runs";
    ::kill(dialog.Pid(), SIGTERM);
    ::kill(preview.Pid(), SIGHUP);
    EXPECT_TRUE(dialog.WaitExit(10s));
    EXPECT_TRUE(preview.WaitExit(10s));
    EXPECT_EQ(dialog.EndSignal(), std::optional<int>(SIGTERM));
    EXPECT_EQ(preview.EndSignal(), std::optional<int>(SIGHUP));
    XDestroyWindow(FDisplay, host);
}

TEST_F(EndToEnd, EveryFrameSeenIsTheDesktopNeverTheWindowFace) {
    WriteSettings("Bopplers=0\r\n");
    auto saver = StartSaver();
    long worst = 0;
    int frames = 0;
    std::optional<std::chrono::steady_clock::time_point> shownAt;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
        long other = 0;
        for (const std::uint32_t p : Screen()) other += p != RootColour;
        worst = std::max(worst, other);
        ++frames;
        if (!shownAt && WaitForWindow("Screen Saver Main Form", 1ms))
            shownAt = std::chrono::steady_clock::now();
        if (shownAt && std::chrono::steady_clock::now() - *shownAt > 500ms) break;
    }
    ASSERT_TRUE(shownAt);
    EXPECT_EQ(worst, 0) << "over " << frames << " screen reads, no pixel ever differed from the desktop";
}

TEST_F(EndToEnd, ScaledOrSeveralMonitorsShowTheWholeDesktopInPlace) {
    // The clock shows that the first frame is on the screen; it stands in the lower right corner,
    // which the comparison leaves out.
    WriteSettings("Bopplers=0\r\nClock=1\r\n");
    const auto inClockCorner = [](std::size_t i) { return i % 640 >= 500 && i / 640 >= 430; };
    // Marks near every corner and the middle, so that any shift or magnification shows. Drawn on
    // the root for each run: the saver's window going away exposes the root, which clears them.
    const auto drawMarks = [this] {
        const GC gc = XCreateGC(FDisplay, DefaultRootWindow(FDisplay), 0, nullptr);
        const unsigned long colours[] = {0xFF0000, 0x00FF00, 0xFFFF00, 0xFF00FF, 0xFFFFFF};
        const int spots[][2] = {{10, 10}, {600, 12}, {8, 440}, {610, 400}, {300, 220}};
        for (int i = 0; i < 5; ++i) {
            XSetForeground(FDisplay, gc, colours[i]);
            XFillRectangle(FDisplay, DefaultRootWindow(FDisplay), gc, spots[i][0], spots[i][1], 25, 20);
        }
        XFreeGC(FDisplay, gc);
        XSync(FDisplay, False);
    };

    struct Case {
        const char* Name;
        std::map<std::string, std::string> Env;
        std::vector<std::vector<std::string>> Setup;
    };
    const std::string dpi = (FDir / "dpi.xrdb").string();
    std::ofstream(dpi) << "Xft.dpi: 192\n";
    const Case cases[] = {
        {"Qt scale factor 2", {{"QT_SCALE_FACTOR", "2"}}, {}},
        {"Xft.dpi 192", {}, {{"xrdb", "-merge", dpi}}},
        {"two monitors, the primary on the right",
         {},
         {{"xrandr", "--setmonitor", "left", "320/85x480/127+0+0", "none"},
          {"xrandr", "--setmonitor", "*right", "320/85x480/127+320+0", "none"}}},
    };
    for (const Case& c : cases) {
        for (const auto& command : c.Setup) Run(command);
        drawMarks();
        const auto before = Screen();
        auto env = Environment();
        env.insert(c.Env.begin(), c.Env.end());
        TChild saver({FROLICADE_PATH, "/S"}, env);
        ASSERT_TRUE(SaverWindowShown(20s)) << c.Name;
        std::vector<std::uint32_t> shown;
        EXPECT_TRUE(WaitFor([&] {
            shown = Screen();
            for (std::size_t i = 0; i < shown.size(); ++i)
                if (inClockCorner(i) && shown[i] != before[i]) return true;
            return false;
        })) << c.Name
            << ": the clock shows";
        long differ = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) differ += !inClockCorner(i) && shown[i] != before[i];
        EXPECT_EQ(differ, 0) << c.Name << ": the saver shows the desktop exactly where it was";
        PressKey();
        EXPECT_EQ(saver.WaitExit(20s), std::optional<int>(0)) << c.Name;
    }
}

} // namespace

// A daemon's hack: the picture stays inside the window it is given, which it never grabs, and the
// program ends with that window or on SIGTERM.
class HackEndToEnd : public EndToEnd {
protected:
    static constexpr std::uint32_t DesktopTeal = 0x008080, HostWhite = 0xFFFFFF;

    // HOME without a daemon configuration: the grabber may take no picture, so the desktop colour shows.
    std::map<std::string, std::string> HackEnvironment(const std::string& xscreensaverWindow = {}) const {
        auto env = Environment();
        env["HOME"] = FDir.string();
        if (!xscreensaverWindow.empty()) env["XSCREENSAVER_WINDOW"] = xscreensaverWindow;
        return env;
    }
    Window MakeHost(int left, int top, int width, int height) {
        const Window host = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), left, top,
                                                unsigned(width), unsigned(height), 0, 0, HostWhite);
        XMapWindow(FDisplay, host);
        XSync(FDisplay, False);
        return host;
    }
    // Waits until the window's top-left pixel has the colour.
    bool WaitForCorner(Window window, std::uint32_t colour, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (Pixels(window, 0, 0, 1, 1) == std::vector<std::uint32_t>{colour}) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

// Under the daemon the stored settings are not read: the red background and the music stored here
// give way to the hack's defaults, the desktop picture and silence.
TEST_F(HackEndToEnd, WindowIdDrawsOnlyInsideTheForeignWindowAndEndsWhenItGoes) {
    WriteSettings("Audio=1\r\nBG=1\r\nBG_Color=255\r\n");
    const Window host = MakeHost(100, 80, 320, 240);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", host);
    TChild hack({FROLICADE_PATH, "--window-id", id, "--bopplers", "30"}, HackEnvironment());
    ASSERT_TRUE(WaitForCorner(host, DesktopTeal, 20s)) << "no grabbed picture: the desktop colour";
    std::vector<std::uint32_t> inside;
    long teal = 0;
    WaitFor([&] {
        inside = Pixels(host, 0, 0, 320, 240);
        teal = std::count(inside.begin(), inside.end(), DesktopTeal);
        return teal > 320 * 240 / 3 && long(inside.size()) - teal > 2000;
    });
    EXPECT_GT(teal, 320 * 240 / 3) << "the desktop colour shows between the dancers";
    EXPECT_GT(long(inside.size()) - teal, 2000) << "dancers cover part of the window";
    const auto screen = Screen();
    long outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if ((x < 100 || x >= 420 || y < 80 || y >= 320) && screen[std::size_t(y * 640 + x)] != RootColour)
                ++outside;
    EXPECT_EQ(outside, 0) << "nothing is drawn outside the window";
    EXPECT_FALSE(hack.WaitExit(0ms));
    EXPECT_FALSE(fs::exists(FDir / "audio.raw")) << "no music without --audio";

    XDestroyWindow(FDisplay, host);
    XSync(FDisplay, False);
    EXPECT_EQ(hack.WaitExit(10s), std::optional<int>(0));
}

TEST_F(HackEndToEnd, RootDrawsIntoTheDaemonsWindowGrabsNothingAndEndsOnSigterm) {
    const Window host = MakeHost(0, 0, 640, 480);
    TChild hack({FROLICADE_PATH, "-root", "--background", "solid", "--color", "#FF0000", "--bopplers", "5"},
                HackEnvironment(std::to_string(host)));
    ASSERT_TRUE(WaitForCorner(host, 0xFF0000, 20s)) << "$XSCREENSAVER_WINDOW names where to draw";
    // Once the dancers have moved, the ticks in which a saver takes the input have run.
    const auto first = Pixels(host, 0, 0, 640, 480);
    ASSERT_TRUE(WaitFor([&] { return Pixels(host, 0, 0, 640, 480) != first; })) << "the dancers move";
    // The daemon owns input: another client can still take keyboard and pointer.
    EXPECT_EQ(XGrabKeyboard(FDisplay, host, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    EXPECT_EQ(XGrabPointer(FDisplay, host, False, 0, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime),
              GrabSuccess);
    XUngrabKeyboard(FDisplay, CurrentTime);
    XUngrabPointer(FDisplay, CurrentTime);
    XSync(FDisplay, False);
    EXPECT_FALSE(hack.WaitExit(0ms));
    const auto asked = std::chrono::steady_clock::now();
    ::kill(hack.Pid(), SIGTERM);
    EXPECT_TRUE(hack.WaitExit(10s));
    EXPECT_EQ(hack.EndSignal(), std::optional<int>(SIGTERM)) << "as the daemon's own hacks end";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s) << "SIGTERM ends it at once";
    XDestroyWindow(FDisplay, host);
}

TEST_F(HackEndToEnd, HelpAndMistakesAnswerWithoutADisplay) {
    auto env = HackEnvironment();
    env["DISPLAY"] = ":99999";
    const std::string error = (FDir / "error.txt").string();
    TChild help({FROLICADE_PATH, "--help"}, env);
    EXPECT_EQ(help.WaitExit(10s), std::optional<int>(0));
    const auto said = [&error] {
        std::ifstream in(error);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    TChild wrong({FROLICADE_PATH, "--root", "--bopplers", "many"}, env, error);
    EXPECT_EQ(wrong.WaitExit(10s), std::optional<int>(2));
    EXPECT_NE(said().find("option \"--bopplers\" cannot use the value \"many\""), std::string::npos)
        << said();
    // Wherever the unknown option stands.
    TChild unknown({FROLICADE_PATH, "--bogus", "--root"}, env, error);
    EXPECT_EQ(unknown.WaitExit(10s), std::optional<int>(2));
    EXPECT_NE(said().find("unknown option \"--bogus\""), std::string::npos) << said();
    TChild gone({FROLICADE_PATH, "--window-id", "0x7fffff01"}, HackEnvironment(), error);
    EXPECT_EQ(gone.WaitExit(10s), std::optional<int>(1)) << "a window that does not exist";
}

// In process: each tick the window gets only the rectangles that changed, and what it shows is still
// the whole frame, exposures included; so too when the saver draws straight into the shared image
// with a label laid over it.
TEST_F(HackEndToEnd, ChangedRectanglesGiveTheSameFramesAsFullRedraws) {
    ::setenv("DISPLAY", FDisplayName.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (FDir / "config").c_str(), 1);
    WriteSettings("BG=2\r\nBopplers=20\r\nBG_ColorStart=65280\r\n");
    constexpr int Width = 480, Height = 360;
    const saver::TFrameBuffer label(90, 20, 0xFF2040A0u);
    for (const bool direct : {false, true}) {
        const Window host = MakeHost(10, 10, Width, Height);
        saver::test::TScriptedRandom random({0.13, 0.91, 0.42, 0.77, 0.31, 0.64, 0.02, 0.99, 0.55});
        saver::test::TFixedClock clock;
        saver::TfrmScreenSave form(Width, Height, saver::LoadSpriteSheets(), random, clock);
        form.Load(2);
        saver::app::TX11HostedOutput output(host);
        EXPECT_TRUE(output.UsesSharedMemory()) << "a local server offers MIT-SHM";
        std::vector<saver::app::TOverlay> overlays;
        if (direct) {
            ASSERT_NE(output.Surface(), nullptr) << "the server's pixels are 32-bit RGB";
            form.DrawInto(output.Surface());
            overlays.push_back({&label, 30, Height - 40});
        }
        for (int tick = 0; tick < 120; ++tick) {
            output.WaitUntilRead();
            const auto changed = form.AnimationTick();
            if (tick == 60) { // a window over ours goes: the server asks for the uncovered part again
                const Window cover = MakeHost(50, 50, 200, 150);
                XDestroyWindow(FDisplay, cover);
                XSync(FDisplay, False);
                // Shown with nothing changed, only what the server asked for goes out, once its
                // request has come.
                EXPECT_TRUE(WaitFor([&] {
                    output.Show(form.Image(), {}, overlays);
                    output.WaitUntilRead();
                    return output.PixelsSent() >= 200 * 150;
                })) << "the uncovered part is sent again";
            }
            output.Show(form.Image(), changed, overlays);
            for (const auto& o : overlays)
                form.Overdrawn({o.Left, o.Top, o.Image->Width(), o.Image->Height()});
            // The first frame is whole; afterwards the 21 dancers' old and new places, each once.
            if (tick > 0) {
                EXPECT_LT(output.PixelsSent(), 21 * 66 * 77 + 2 * 90 * 20) << "tick " << tick;
            }
            if (tick % 10 != 0) continue;
            output.WaitUntilRead();
            const auto shown = Pixels(host, 0, 0, Width, Height);
            ASSERT_EQ(shown.size(), std::size_t(Width * Height));
            long differ = 0;
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x)
                    differ += shown[std::size_t(y * Width + x)] != (form.Image().Pixel(x, y) & 0xFFFFFFu);
            EXPECT_EQ(differ, 0) << "tick " << tick << (direct ? ", drawn in the shared image" : "");
        }
        if (direct) {
            EXPECT_EQ(form.Image().Pixel(30, Height - 40), 0xFF2040A0u) << "the label is laid into the image";
        }
        XDestroyWindow(FDisplay, host);
        XSync(FDisplay, False);
        EXPECT_FALSE(output.Alive()) << "the destroyed window is noticed";
    }
}

// Under the real daemon: a configuration that lists only frolicade, activated by command, shows the
// dancers on a red screen. The daemon runs no hacks as root, so a root test runs it as nobody.
TEST_F(HackEndToEnd, TheScreenSaverDaemonRunsItAsItsHack) {
    if (!OnPath("xscreensaver") || !OnPath("xscreensaver-command"))
        GTEST_SKIP() << "xscreensaver is not installed";
    std::vector<std::string> asUser;
    fs::path program = FROLICADE_PATH;
    if (::geteuid() == 0) {
        if (!OnPath("setpriv")) GTEST_SKIP() << "setpriv is needed to run the daemon as another user";
        asUser = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        // The build tree may sit in a folder that user cannot enter; the test's own folder it can.
        program = FDir / "frolicade";
        fs::copy_file(FROLICADE_PATH, program);
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    }
    const fs::path home = FDir / "home";
    fs::create_directories(home / ".config");
    std::ofstream(home / ".xscreensaver")
        << "mode: one\nselected: 0\nsplash: False\nlock: False\nfade: False\nunfade: False\n"
        << "programs: \"Frolicade\" " << program.string()
        << " --root --no-audio --background solid --color #FF0000\n";
    if (!asUser.empty()) {
        fs::permissions(FDir, fs::perms::owner_all | fs::perms::others_exec);
        for (const auto& entry : fs::recursive_directory_iterator(home))
            ::chown(entry.path().c_str(), 65534, 65534);
        ::chown(home.c_str(), 65534, 65534);
    }
    const std::map<std::string, std::string> env = {
        {"DISPLAY", FDisplayName}, {"HOME", home.string()}, {"XDG_CONFIG_HOME", (home / ".config").string()}};
    const auto command = [&](std::vector<std::string> args) {
        std::vector<std::string> line = asUser;
        line.insert(line.end(), args.begin(), args.end());
        return line;
    };
    TChild daemon(command({"xscreensaver", "-no-splash"}), env);
    // The daemon answers commands once it is up.
    bool active = false;
    for (int attempt = 0; attempt < 100 && !active; ++attempt) {
        TChild activate(command({"xscreensaver-command", "-activate"}), env);
        active = activate.WaitExit(10s) == std::optional<int>(0);
        if (!active) std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(active) << "the daemon did not take the command";
    const auto until = std::chrono::steady_clock::now() + 20s;
    long red = 0, other = 0;
    while (std::chrono::steady_clock::now() < until) {
        const auto screen = Screen();
        red = std::count(screen.begin(), screen.end(), 0xFF0000u);
        other = long(screen.size()) - red;
        if (red > 640 * 480 / 3 && other > 2000) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_GT(red, 640 * 480 / 3) << "the solid colour fills the daemon's window";
    EXPECT_GT(other, 2000) << "and dancers cover part of it";
    TChild exit(command({"xscreensaver-command", "-exit"}), env);
    EXPECT_EQ(exit.WaitExit(10s), std::optional<int>(0));
    EXPECT_TRUE(daemon.WaitExit(10s).has_value());
}
