// frolicade: a screen saver with a crowd of dancing Bopplers. Started with "/S" it runs full
// screen; the first two characters of the command line choose the mode. Started with a screen-saver
// daemon's options (--root, --window-id N, --window ...) it draws into the window they name.
#include "QtSaverHost.h"
#include "TerminationSignals.h"
#include "Usage.h"
#include "platform/ProgramInfo.h"
#include "platform/QtMessageBox.h"
#include "platform/XDisplayCheck.h"
#include "saver/Global.h"
#include "saver/HackOptions.h"
#include "saver/Settings.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The saver and the preview draw pixel for pixel what X shows: Qt's scaling of a high-density
// desktop would magnify the picture and cut the screen short.
void UseDevicePixels() {
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

// The Windows switches and the daemon's options.
std::string Usage() {
    return std::string(saver::app::kUsage) + "\n" + saver::HackUsage();
}

// A settings file that cannot be read leaves every setting at its default; the user hears why.
void ReportUnreadableSettings() {
    try {
        saver::CheckStoredSettings();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "frolicade: %s; the default settings are used\n", error.what());
    }
}

// Said instead of letting Qt abort the program.
int NoDisplay() {
    std::fputs("frolicade: cannot open display\n", stderr);
    return 1;
}

// A daemon's hack: no windows of Qt's, so the core application's timers and signals are enough.
int RunHack(int argc, char** argv, const std::vector<std::string>& args) {
    const saver::THackOptions options = saver::ParseHackOptions(args, std::getenv("XSCREENSAVER_WINDOW"));
    if (!options.Error.empty()) {
        std::fprintf(stderr, "frolicade: %s\nTry \"frolicade --help\" for the options.\n",
                     options.Error.c_str());
        return 2;
    }
    if (options.Help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    if (!platform::XDisplayOpens()) return NoDisplay();
    QCoreApplication application(argc, argv);
    saver::app::TQtSaverHost host;
    saver::TGlobal global(host);
    const saver::app::TTerminationSignals termination([&global](int signal) { global.Terminate(signal); });
    try {
        host.HostIn(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "frolicade: %s\n", error.what());
        return 1;
    }
    if (!saver::IsDaemonRun(options)) ReportUnreadableSettings();
    global.StartHosted(options);
    host.Start();
    return application.exec();
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (platform::AnswerInfoSwitch(args, "frolicade", Usage())) return 0;
    if (saver::IsHackCommandLine(args)) return RunHack(argc, argv, args);

    // The command line as the saver sees it: everything after the program's own path.
    std::string commandLine;
    for (std::size_t i = 0; i < args.size(); ++i) commandLine += (i > 0 ? " " : "") + args[i];
    const saver::TMode mode = saver::ModeOfCommandLine(commandLine);
    if (mode == saver::TMode::Saver || mode == saver::TMode::Preview) UseDevicePixels();

    // The application exists before any mode runs. The password change needs no display at all (the
    // session's locker owns passwords); the preview draws into the X window it names, and the saver on
    // a Wayland session covers the compositor's outputs, each through a connection of its own: none
    // of them needs Qt's windows. The dialog goes wherever Qt finds a display.
    const bool onWayland = mode == saver::TMode::Saver && saver::app::TWaylandOutput::SessionAnswers();
    std::unique_ptr<QCoreApplication> application;
    if (mode == saver::TMode::PasswordChange || mode == saver::TMode::Preview || onWayland) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        const bool opens =
            mode == saver::TMode::Saver ? platform::XDisplayOpens() : platform::PrepareQtDisplay();
        if (!opens) return NoDisplay();
        application = std::make_unique<QApplication>(argc, argv);
        platform::InstallQtMessageBox();
    }
    saver::app::TQtSaverHost host;
    saver::TGlobal global(host);
    const saver::app::TTerminationSignals termination([&global](int signal) { global.Terminate(signal); });
    if (onWayland) {
        try {
            host.ShowOnWayland();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "frolicade: %s\n", error.what());
            return 1;
        }
    }
    if (mode == saver::TMode::Saver || mode == saver::TMode::Configuration) ReportUnreadableSettings();
    global.Main(commandLine);
    if (!host.Start()) return 0;
    return application->exec();
}
