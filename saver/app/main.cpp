// frolicade: a screen saver with a crowd of dancing Bopplers. Started with "/S" it runs full
// screen; the first two characters of the command line choose the mode.
#include "QtSaverHost.h"
#include "TerminationSignals.h"
#include "Usage.h"
#include "platform/ProgramInfo.h"
#include "platform/QtMessageBox.h"
#include "saver/Global.h"

#include <QApplication>
#include <string>

namespace {

// The saver and the preview draw pixel for pixel what X shows: Qt's scaling of a high-density
// desktop would magnify the picture and cut the screen short.
void UseDevicePixels() {
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

} // namespace

int main(int argc, char** argv) {
    if (platform::AnswerInfoSwitch({argv + 1, argv + argc}, "frolicade", saver::app::kUsage)) return 0;
    // The command line as the saver sees it: everything after the program's own path.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    const saver::TMode mode = saver::ModeOfCommandLine(commandLine);
    if (mode == saver::TMode::Saver || mode == saver::TMode::Preview) UseDevicePixels();

    // Every mode may show windows, so the application exists before any of them runs.
    QApplication application(argc, argv);
    platform::InstallQtMessageBox();
    saver::app::TQtSaverHost host;
    saver::TGlobal global(host);
    const saver::app::TTerminationSignals termination([&global] { global.Terminate(); });
    global.Main(commandLine);
    if (!host.Start()) return 0;
    return application.exec();
}
