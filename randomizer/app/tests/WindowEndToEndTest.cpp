// The real zephrix with its window under a private Xvfb: the window, its previews of the composed
// logos, the full-screen preview and Enter saving the settings.
// gtest and Qt first: the X11 headers define None, Bool and Status as macros.
#include "pgraphic/view/ScreenDraw.h"
#include "platform/Fonts.h"
#include "randomizer/MainForm.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include "testsupport/VirtualDisplay.h"
#include "testsupport/WaitFor.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::OnPath;
using testsupport::TChild;
using testsupport::WaitFor;

class WindowEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        FDir = fs::temp_directory_path() / ("zephrix-window-e2e-" + std::to_string(::getpid()));
        fs::remove_all(FDir);
        fs::create_directories(FDir / "app");
        fs::create_directories(FDir / "win");
        fs::copy(fs::path(ZEPHRIX_PROGRAM), FDir / "app" / "zephrix");
        fs::copy(fs::path(ZEPHRIX_PROGRAM).parent_path() / "zephrix_window.so",
                 FDir / "app" / "zephrix_window.so");
        // One message only, so that the test knows what the logos say.
        std::ofstream(FDir / "app" / "zephrix.txt")
            << "[Header]\nFormat=Q&A\nDescription=Test\n\n[Data]\nQ: Is it late?\nA: Not yet.\n";
        FServer.emplace("1024x768x24");
        FDisplayName = FServer->Name();
        ASSERT_FALSE(FDisplayName.empty()) << "Xvfb did not start";
        FDisplay = XOpenDisplay(FDisplayName.c_str());
        ASSERT_NE(FDisplay, nullptr);
    }
    void TearDown() override {
        if (FDisplay) XCloseDisplay(FDisplay);
        FServer.reset();
        if (!FDir.empty()) fs::remove_all(FDir);
    }

    std::map<std::string, std::string> Environment() const {
        return {{"DISPLAY", FDisplayName},
                {"QT_QPA_PLATFORM", "xcb"},
                {"WINDIR", (FDir / "win").string()},
                {"XDG_CONFIG_HOME", (FDir / "config").string()},
                {"XDG_RUNTIME_DIR", FDir.string()}};
    }

    // The logo the program composes from the same folder, drawn at `size` as a view draws it.
    QImage ExpectedLogo(bool first, QSize size) {
        zephrix::TFormServices services;
        services.ProgramPath = (FDir / "app" / "zephrix").string();
        services.FontFamilies = [] { return platform::InstalledFontFamilies(); };
        zephrix::TfmZephrix form(std::move(services));
        form.FormCreate({});
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        pg::view::Draw(painter, QRect(QPoint(0, 0), size), first ? *form.FirstLogo : *form.LastLogo);
        return image;
    }

    // The main window's rectangle on the screen once it is shown.
    std::optional<QRect> FindWindow(std::chrono::milliseconds limit) {
        return FindWindow(zephrix::kWindowCaption, limit);
    }
    // The rectangle of the shown window with that caption.
    std::optional<QRect> FindWindow(const std::string& caption, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            std::optional<QRect> found;
            if (XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &children, &count)) {
                for (unsigned int i = 0; i < count && !found; ++i) {
                    char* name = nullptr;
                    XWindowAttributes a{};
                    if (XFetchName(FDisplay, children[i], &name) && name) {
                        if (std::string(name) == caption && XGetWindowAttributes(FDisplay, children[i], &a) &&
                            a.map_state == IsViewable)
                            found = QRect(a.x, a.y, a.width, a.height);
                        XFree(name);
                    }
                }
                XFree(children);
            }
            if (found) return found;
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    QImage Screen() {
        XImage* x = XGetImage(FDisplay, DefaultRootWindow(FDisplay), 0, 0, 1024, 768, AllPlanes, ZPixmap);
        QImage image(1024, 768, QImage::Format_RGB32);
        for (int y = 0; y < 768; ++y)
            for (int xx = 0; xx < 1024; ++xx) image.setPixel(xx, y, QRgb(0xFF000000 | XGetPixel(x, xx, y)));
        XDestroyImage(x);
        return image;
    }

    // Where `part` appears on the screen within `area` (its top-left corner).
    static std::optional<QPoint> Locate(const QImage& screen, const QImage& part, const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (screen.copy(QRect(QPoint(x, y), part.size())) == part) return QPoint(x, y);
        return std::nullopt;
    }

    void Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        TChild tool(args, {{"DISPLAY", FDisplayName}});
        EXPECT_EQ(tool.WaitExit(20s), 0);
    }
    void ClickAt(QPoint p) {
        Xdotool({"mousemove", std::to_string(p.x()), std::to_string(p.y()), "click", "1"});
    }

    fs::path FDir;
    std::optional<testsupport::TVirtualDisplay> FServer;
    std::string FDisplayName;
    Display* FDisplay = nullptr;
};

TEST_F(WindowEndToEnd, WindowShowsTheLogosPreviewsFullScreenAndEnterSaves) {
    TChild program({(FDir / "app" / "zephrix").string()}, Environment());
    const auto window = FindWindow(20s);
    ASSERT_TRUE(window) << "the main window appears with its caption";
    EXPECT_EQ(window->size(), QSize(620, 329));

    // The first logo page: its preview is the composed logo squeezed to 320 x 200. The tab is
    // clicked until the page shows: a window that has only just appeared may miss a click.
    const QImage logo = ExpectedLogo(true, QSize(320, 200));
    std::optional<QPoint> preview;
    WaitFor([&] {
        ClickAt(window->topLeft() + QPoint(205 + 100, 10));
        // The page sits a few pixels inside the window, under the tabs.
        preview = Locate(Screen(), logo, QRect(window->topLeft() + QPoint(276, 22), QSize(12, 40)));
        return preview.has_value();
    });
    ASSERT_TRUE(preview) << "the first preview shows the composed logo";
    const QPoint page = *preview - QPoint(276, 22);

    ClickAt(page + QPoint(63 + 37, 268 + 12));
    const QImage whole = ExpectedLogo(true, QSize(1024, 768));
    EXPECT_TRUE(WaitFor([&] { return Screen() == whole; })) << "the logo stretched over the whole screen";
    ClickAt(QPoint(512, 384));
    EXPECT_TRUE(WaitFor([&] { return Locate(Screen(), logo, QRect(*preview, QSize(1, 1))).has_value(); }))
        << "a click closed the preview";

    // Enter in the question field saves the settings and ends the program.
    const QImage logoPage = Screen();
    ClickAt(window->topLeft() + QPoint(100, 10));
    ASSERT_TRUE(WaitFor([&] { return Screen() != logoPage; })) << "the general page shows";
    ClickAt(page + QPoint(208 + 100, 32 + 10));
    Xdotool({"key", "Return"});
    EXPECT_EQ(program.WaitExit(20s), std::optional<int>(0));
    EXPECT_TRUE(fs::exists(FDir / "app" / "zephrix.INI"));
}

TEST_F(WindowEndToEnd, AFailedAutomaticRunShowsTheErrorBoxThenTheWindow) {
    std::ofstream(FDir / "junk.bmp") << "not a picture";
    std::ofstream(FDir / "app" / "zephrix.INI")
        << "[First Logo]\nBackground=2\nBitmap=" << (FDir / "junk.bmp").string() << "\n";
    TChild program({(FDir / "app" / "zephrix").string(), "/AUTO"}, Environment());
    ASSERT_TRUE(FindWindow("Logo Randomizer", 20s)) << "the application's error box";
    EXPECT_FALSE(FindWindow(0ms)) << "the window waits for the box";
    Xdotool({"key", "Return"});
    EXPECT_TRUE(FindWindow(20s)) << "then the window opens for the user";
    EXPECT_FALSE(program.WaitExit(0ms));
    EXPECT_FALSE(fs::exists(FDir / "win" / "logow.sys")) << "nothing was installed";
}

} // namespace
