// `pgraphic view` as a real program under a private Xvfb: its window shows the picture fitted and
// centred, S stretches it, a scaled screen gets it in its own pixels, a file it cannot read ends it
// with an error, and a file picked in its dialog that it cannot read brings the dialog back.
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

    // Waits until the window shows a colour other than black and white: before the program draws
    // it, it shows the black and white weave of the server's root window. Once drawn, its event
    // loop runs and takes keys.
    bool Drawn(Window window, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(FDisplay, window, &attributes) && attributes.width > 0) {
                XImage* image = XGetImage(FDisplay, window, 0, 0, unsigned(attributes.width),
                                          unsigned(attributes.height), AllPlanes, ZPixmap);
                bool drawn = false;
                if (image) {
                    for (int y = 0; y < attributes.height && !drawn; ++y)
                        for (int x = 0; x < attributes.width && !drawn; ++x) {
                            const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
                            drawn = pixel != 0 && pixel != 0xFFFFFF;
                        }
                    XDestroyImage(image);
                }
                if (drawn) return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    struct TBox {
        int X, Y, Width, Height;
    };

    // How many pixels of the window differ from the picture stretched to the box, with black around it.
    long DifferingPixels(Window window, TPixelGraphic& picture, int width, int height, TBox box) {
        XImage* image =
            XGetImage(FDisplay, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image) return long(width) * height;
        long differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned long expected = 0;
                if (x >= box.X && x < box.X + box.Width && y >= box.Y && y < box.Y + box.Height) {
                    const TRGB c = picture.GetPixelColor(
                        int((2LL * (x - box.X) + 1) * picture.Width() / (2LL * box.Width)),
                        int((2LL * (y - box.Y) + 1) * picture.Height() / (2LL * box.Height)));
                    expected =
                        (unsigned long)GetRValue(c) << 16 | (unsigned long)GetGValue(c) << 8 | GetBValue(c);
                }
                differing += (XGetPixel(image, x, y) & 0xFFFFFF) != expected;
            }
        XDestroyImage(image);
        return differing;
    }

    // Waits until the window has the size and shows the picture in one of the boxes (centring may
    // round either way).
    bool ShowsPictureAt(Window window, TPixelGraphic& picture, int width, int height,
                        std::vector<TBox> boxes) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        long differing = 0;
        while (std::chrono::steady_clock::now() < until) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(FDisplay, window, &attributes) && attributes.width == width &&
                attributes.height == height)
                for (const TBox& box : boxes)
                    if ((differing = DifferingPixels(window, picture, width, height, box)) == 0) return true;
            std::this_thread::sleep_for(100ms);
        }
        ADD_FAILURE() << differing << " pixels differ at " << width << "x" << height;
        return false;
    }
    bool ShowsPictureAt(Window window, TPixelGraphic& picture, int width, int height) {
        return ShowsPictureAt(window, picture, width, height, {{0, 0, width, height}});
    }

    void Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        TChild tool(args, {{"DISPLAY", FDisplayName}});
        EXPECT_EQ(tool.WaitExit(20s), std::optional<int>(0));
    }

    // A 640 x 400 picture in which neighbouring pixels differ, saved as a BMP file.
    std::string Landscape(TPixelGraphic& picture) {
        picture.SetSize(640, 400, pf24Bit);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x)
                picture.SetPixelColor(
                    x, y, RGB(std::uint8_t(x), std::uint8_t(y), std::uint8_t((x / 256) * 80 + y / 2)));
        const std::string file = (FDir / "landscape.bmp").string();
        picture.SaveToFile(file);
        return file;
    }

    fs::path FDir;
    std::optional<testsupport::TVirtualDisplay> FServer;
    std::string FDisplayName;
    Display* FDisplay = nullptr;
};

TEST_F(ViewerEndToEnd, WindowShowsThePictureFittedAndCentredAndSStretchesIt) {
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    TPixelGraphic picture;
    const std::string file = Landscape(picture);
    TChild viewer({PG_TOOL, "view", file}, Environment());
    const Window window = FindWindow("landscape.bmp", 20s);
    ASSERT_NE(window, 0u) << "no window titled with the file name";
    EXPECT_TRUE(ShowsPictureAt(window, picture, 640, 400)) << "first shown at the picture's own size";

    XResizeWindow(FDisplay, window, 320, 200);
    XSync(FDisplay, False);
    EXPECT_TRUE(ShowsPictureAt(window, picture, 320, 200));
    // Wider than the picture's shape: 533 x 333 in the middle, black beside it.
    const std::vector<TBox> middle{{83, 0, 533, 333}, {84, 0, 533, 333}};
    XResizeWindow(FDisplay, window, 700, 333);
    XSync(FDisplay, False);
    EXPECT_TRUE(ShowsPictureAt(window, picture, 700, 333, middle));

    Xdotool({"windowfocus", "--sync", std::to_string(window), "key", "s"});
    EXPECT_TRUE(ShowsPictureAt(window, picture, 700, 333)) << "S stretches it to the window";
    Xdotool({"windowfocus", "--sync", std::to_string(window), "key", "s"});
    EXPECT_TRUE(ShowsPictureAt(window, picture, 700, 333, middle)) << "and S again fits it";
}

TEST_F(ViewerEndToEnd, AScaledScreenGetsThePictureInItsOwnPixels) {
    TPixelGraphic picture;
    const std::string file = Landscape(picture);
    auto env = Environment();
    env["QT_SCALE_FACTOR"] = "2";
    TChild viewer({PG_TOOL, "view", file}, env);
    const Window window = FindWindow("landscape.bmp", 20s);
    ASSERT_NE(window, 0u);
    // Three quarters of the 512 x 384 logical screen: 384 x 240, which are 768 x 480 pixels, each
    // its own pixel of the picture rather than one of a doubled 384 x 240 copy.
    EXPECT_TRUE(ShowsPictureAt(window, picture, 768, 480));
}

TEST_F(ViewerEndToEnd, APickedFileItCannotReadShowsTheErrorAndTheDialogAgain) {
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    const std::string file = (FDir / "broken.bmp").string();
    std::ofstream(file, std::ios::binary) << "BM not really";
    TChild viewer({PG_TOOL, "view"}, Environment());
    Window dialog = FindWindow("Open a picture", 20s);
    ASSERT_NE(dialog, 0u) << "the dialog asks for a file";
    ASSERT_TRUE(Drawn(dialog, 20s)) << "the dialog is drawn before it is typed into";
    Xdotool({"windowfocus", "--sync", std::to_string(dialog), "type", "--delay", "20", file});
    Xdotool({"windowfocus", "--sync", std::to_string(dialog), "key", "Return"});
    const Window box = FindWindow("pgraphic", 20s);
    ASSERT_NE(box, 0u) << "the error is shown in a box";
    Xdotool({"windowfocus", "--sync", std::to_string(box), "key", "Return"});
    dialog = FindWindow("Open a picture", 20s);
    EXPECT_NE(dialog, 0u) << "the dialog comes back";
    EXPECT_EQ(viewer.WaitExit(0ms), std::nullopt) << "and the program goes on";
    Xdotool({"windowfocus", "--sync", std::to_string(dialog), "key", "Escape"});
    EXPECT_EQ(viewer.WaitExit(20s), std::optional<int>(0)) << "cancelling the dialog ends it";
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
