// `pgraphic view` as a real program under a private Xvfb: its window shows the picture stretched to
// the window, and a file it cannot read ends it with an error.
// gtest first: the X11 headers define None and Bool as macros.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include "pgraphic/PixelGraphic.h"
#include "testsupport/VirtualDisplay.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pg {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::OnPath;
using testsupport::TChild;

class ViewerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        FDir = fs::temp_directory_path() / ("pgraphic-view-e2e-" + std::to_string(::getpid()));
        fs::create_directories(FDir);
        if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        FServer.emplace("1024x768x24");
        FDisplayName = FServer->Name();
        ASSERT_FALSE(FDisplayName.empty()) << "Xvfb did not start";
        FDisplay = XOpenDisplay(FDisplayName.c_str());
        ASSERT_NE(FDisplay, nullptr);
    }
    void TearDown() override {
        if (FDisplay) XCloseDisplay(FDisplay);
        FServer.reset();
        fs::remove_all(FDir);
    }

    std::map<std::string, std::string> Environment() const {
        return {{"DISPLAY", FDisplayName}, {"QT_QPA_PLATFORM", "xcb"}, {"XDG_RUNTIME_DIR", FDir.string()}};
    }

    // The mapped top-level window with this name.
    Window FindWindow(const std::string& title, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            Window root = 0, parent = 0, *children = nullptr, found = 0;
            unsigned int count = 0;
            if (XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &children, &count)) {
                for (unsigned int i = 0; i < count && !found; ++i) {
                    char* name = nullptr;
                    XWindowAttributes attributes{};
                    if (XFetchName(FDisplay, children[i], &name) && name) {
                        if (title == name && XGetWindowAttributes(FDisplay, children[i], &attributes) &&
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

    // How many pixels of the window differ from the picture stretched to the window's size.
    long DifferingPixels(Window window, TPixelGraphic& picture, int width, int height) {
        XImage* image =
            XGetImage(FDisplay, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image) return long(width) * height;
        long differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const TRGB c = picture.GetPixelColor(int((2LL * x + 1) * picture.Width() / (2LL * width)),
                                                     int((2LL * y + 1) * picture.Height() / (2LL * height)));
                const unsigned long expected =
                    (unsigned long)GetRValue(c) << 16 | (unsigned long)GetGValue(c) << 8 | GetBValue(c);
                differing += (XGetPixel(image, x, y) & 0xFFFFFF) != expected;
            }
        XDestroyImage(image);
        return differing;
    }

    // Waits until the window has the size and shows the picture stretched to it.
    bool ShowsPictureAt(Window window, TPixelGraphic& picture, int width, int height) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < until) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(FDisplay, window, &attributes) && attributes.width == width &&
                attributes.height == height && DifferingPixels(window, picture, width, height) == 0)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        ADD_FAILURE() << DifferingPixels(window, picture, width, height) << " pixels differ at " << width
                      << "x" << height;
        return false;
    }

    fs::path FDir;
    std::optional<testsupport::TVirtualDisplay> FServer;
    std::string FDisplayName;
    Display* FDisplay = nullptr;
};

TEST_F(ViewerEndToEnd, WindowShowsThePictureStretchedToIt) {
    TPixelGraphic picture;
    picture.SetSize(640, 400, pf24Bit);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            picture.SetPixelColor(
                x, y, RGB(std::uint8_t(x), std::uint8_t(y), std::uint8_t((x / 256) * 80 + y / 2)));
    const std::string file = (FDir / "landscape.bmp").string();
    picture.SaveToFile(file);

    TChild viewer({PG_TOOL, "view", file}, Environment());
    const Window window = FindWindow("landscape.bmp", 20s);
    ASSERT_NE(window, 0u) << "no window titled with the file name";
    EXPECT_TRUE(ShowsPictureAt(window, picture, 640, 400)) << "first shown at the picture's own size";

    XResizeWindow(FDisplay, window, 320, 200);
    XSync(FDisplay, False);
    EXPECT_TRUE(ShowsPictureAt(window, picture, 320, 200));
    XResizeWindow(FDisplay, window, 700, 333);
    XSync(FDisplay, False);
    EXPECT_TRUE(ShowsPictureAt(window, picture, 700, 333));
}

TEST_F(ViewerEndToEnd, AFileItCannotReadEndsItWithAnError) {
    const std::string file = (FDir / "broken.bmp").string();
    std::ofstream(file, std::ios::binary) << "BM not really";
    const std::string errors = (FDir / "stderr.txt").string();
    // Headless: the message goes to stderr alone, no box waits for a click.
    auto env = Environment();
    env["QT_QPA_PLATFORM"] = "offscreen";
    TChild viewer({PG_TOOL, "view", file}, env, errors);
    EXPECT_EQ(viewer.WaitExit(20s), std::optional<int>(1));
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("pgraphic: " + file + ": "), std::string::npos) << text;
}

} // namespace
} // namespace pg
