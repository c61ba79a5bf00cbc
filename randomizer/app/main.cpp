// zephrix: the shutdown-logo randomizer. Without "/AUTO" it opens its main window; with it, it composes
// and installs new logos and quits, opening the window only when starting failed.
#include "QtFormServices.h"
#include "ZephrixWindow.h"
#include "platform/Folders.h"
#include "platform/Fonts.h"
#include "platform/ProgramInfo.h"
#include "platform/QtMessageBox.h"
#include "randomizer/MainForm.h"

#include <QApplication>
#include <QIcon>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: zephrix [/AUTO]\n"
    "       zephrix --help | --version\n"
    "\n"
    "Composes two shutdown logos from a background and a random message and installs them as\n"
    "logow.sys and logos.sys in the Windows folder ($WINDIR, else $XDG_DATA_HOME/windows).\n"
    "\n"
    "  (none)     open the main window to edit the settings and preview the logos\n"
    "  /AUTO      back up the current logos once, install new ones and quit (any case)\n"
    "  --help     show this text and quit\n"
    "  --version  show the version and quit\n"
    "\n"
    "Settings: zephrix.INI beside the program when its folder is writable, else\n"
    "$XDG_CONFIG_HOME/zephrix/zephrix.INI (default ~/.config). See zephrix(1).\n";

bool IsAutoSwitch(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return false;
    std::string first = arguments.front();
    for (char& c : first) c = char(std::toupper(static_cast<unsigned char>(c)));
    return first == "/AUTO";
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

// The automatic run on a machine without a display: everything the window would do at start-up,
// then quit; an error goes to stderr and fails the run.
int RunHeadless(const std::vector<std::string>& arguments) {
    bool terminated = false;
    zephrix::TFormServices services;
    services.ProgramPath = platform::ProgramPath();
    services.FontFamilies = [] { return platform::InstalledFontFamilies(); };
    services.Terminate = [&] { terminated = true; };
    zephrix::TfmZephrix form(std::move(services));
    try {
        form.FormCreate(arguments);
    } catch (const std::exception& error) {
        form.ShowError(error);
        return 1;
    }
    form.FormDestroy();
    return terminated ? 0 : 1;
}

int RunWithWindow(int argc, char** argv, const std::vector<std::string>& arguments) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("zephrix");
    QApplication::setDesktopFileName("zephrix");
    QApplication::setWindowIcon(
        QIcon(QString::fromStdString(platform::FolderOf(platform::ProgramPath())) + "zephrix.png"));
    platform::InstallQtMessageBox();

    std::unique_ptr<zephrix::TZephrixWindow> window;
    bool terminated = false;
    zephrix::TFormServices services = zephrix::QtFormServices([&] { return window.get(); });
    services.Terminate = [&] { terminated = true; };
    zephrix::TfmZephrix form(std::move(services));
    try {
        form.FormCreate(arguments);
    } catch (const std::exception& error) {
        // The window still opens, also in automatic mode: the user sees what went wrong.
        form.ShowError(error);
    }
    if (terminated) {
        form.FormDestroy();
        return 0;
    }
    window = std::make_unique<zephrix::TZephrixWindow>(form);
    window->show();
    const int result = QApplication::exec();
    window.reset();
    form.FormDestroy();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    // A write past the file-size limit then fails like a full disk, with a message and the
    // temporary file removed, instead of ending the program halfway through the write.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (platform::AnswerInfoSwitch(arguments, "zephrix", kUsage)) return 0;
    if (HasDisplay()) return RunWithWindow(argc, argv, arguments);
    if (IsAutoSwitch(arguments)) return RunHeadless(arguments);
    std::fprintf(stderr, "zephrix: no display to open the window on; run \"zephrix /AUTO\" to compose and "
                         "install new logos without one.\n");
    return 1;
}
