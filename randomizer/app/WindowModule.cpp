// The window module of zephrix: the application object, the dialogs and the main window.
#include "WindowModule.h"

#include "QtFormServices.h"
#include "ZephrixWindow.h"
#include "platform/Folders.h"
#include "platform/QtMessageBox.h"
#include "platform/XDisplayCheck.h"
#include "randomizer/ResourceFolder.h"

#include <QApplication>
#include <QIcon>
#include <memory>
#include <stdexcept>

namespace zephrix {
namespace {

// This owns the application object from StartApplication until StopApplication resets it.
std::unique_ptr<QApplication> Application;

void StartApplication(int& argc, char** argv) {
    // Qt would abort the program.
    if (!platform::QtDisplayOpens()) throw std::runtime_error("cannot open display");
    // QApplication keeps a reference to `argc`, which is why the header requires `argc` to outlive
    // the application.
    Application = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName("zephrix");
    QApplication::setDesktopFileName("zephrix");
    QApplication::setWindowIcon(QIcon(
        QString::fromStdString(ResourceFolder(platform::ProgramPath())) + "zephrix.png"));
}

int RunWindow(TfmZephrix& form, TFormServices& services) {
    std::unique_ptr<TZephrixWindow> window;
    // The services look up the window through this local. They see null before the window is made
    // on the next line and after it is reset below.
    services = QtFormServices([&] { return window.get(); });
    // The services are assigned before the window is built, so anything the window triggers
    // through the form during construction already finds them.
    window = std::make_unique<TZephrixWindow>(form);
    window->show();
    const int result = QApplication::exec();
    // The window is destroyed here, while the QApplication still exists, rather than after
    // RunWindow returns.
    window.reset();
    return result;
}

void StopApplication() {
    Application.reset();
}

} // namespace
} // namespace zephrix

// extern "C" with default visibility keeps the symbol unmangled and exported, so the loader can
// find it under kWindowModuleSymbol. The static table means every call returns the same pointer.
extern "C" __attribute__((visibility("default"))) const zephrix::TWindowModule* ZephrixWindowModule() {
    static const zephrix::TWindowModule module{
        .StartApplication = zephrix::StartApplication,
        .BoxesAnswerable = platform::QtMessageBoxesAnswerable,
        .ShowMessageBox = platform::ShowQtMessageBox,
        .RunWindow = zephrix::RunWindow,
        .StopApplication = zephrix::StopApplication,
    };
    return &module;
}
