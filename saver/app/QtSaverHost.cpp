// The saver's host on Qt and X11.
#include "QtSaverHost.h"

#include "TerminationSignals.h"
#include "saver/SoundResource.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace saver::app {

TX11Desktop& TQtSaverHost::Desktop() {
    if (!FDesktop) FDesktop = std::make_unique<TX11Desktop>();
    return *FDesktop;
}

bool TQtSaverHost::FindWindowByCaption(const std::string& caption) {
    return Desktop().WindowWithCaptionExists(caption);
}

void TQtSaverHost::ShowConfiguration(const std::string&) {
    FConfig = std::make_unique<TConfigDialog>([this] { EndProgram(); });
}

void TQtSaverHost::LoadPreview(const std::string& commandLine) {
    try {
        FPreview = std::make_unique<TPreviewView>(commandLine, [this] { EndProgram(); });
    } catch (const std::exception& error) {
        // A window id that is no preview host, such as the root window: said, and a failed run.
        std::fprintf(stderr, "frolicade: %s\n", error.what());
        std::fflush(stderr);
        std::_Exit(1);
    }
}

void TQtSaverHost::HostIn(const THackOptions& options) {
    switch (options.Target) {
    case THackTarget::HostWindow:
        FHostedOutput = std::make_unique<TX11HostedOutput>(options.Window);
        break;
    case THackTarget::RootWindow:
        FHostedOutput = std::make_unique<TX11HostedOutput>(Desktop().DesktopWindow());
        break;
    case THackTarget::OwnWindow:
        FHostedOutput = std::make_unique<TX11HostedOutput>(OwnWindowWidth, OwnWindowHeight, "frolicade");
        break;
    }
    FHostedDesktop = std::make_unique<THostedDesktop>(*FHostedOutput);
    FShowFps = options.Fps;
}

// The whole X screen in device pixels, every monitor included: the same rectangle is captured. A
// hosted saver fills its window instead.
int TQtSaverHost::ScreenWidthPx() {
    return FHostedOutput ? FHostedOutput->Width() : Desktop().ScreenWidth();
}
int TQtSaverHost::ScreenHeightPx() {
    return FHostedOutput ? FHostedOutput->Height() : Desktop().ScreenHeight();
}

TWindowImageSource& TQtSaverHost::Screen() {
    if (FHostedDesktop) return *FHostedDesktop;
    return Desktop();
}

bool TQtSaverHost::Start() {
    if (FWindow) FWindow->Start();
    if (FHostedView) FHostedView->Start();
    if (FConfig) FConfig->Start();
    return FWindow || FHostedView || FConfig || FPreview;
}

void TQtSaverHost::ScreenSaveLoaded(TfrmScreenSave& form) {
    if (FHostedOutput) {
        FHostedView = std::make_unique<THostedView>(form, *FHostedOutput, FShowFps, [this] {
            StopSound();
            EndProgram();
        });
        return;
    }
    FWindow = std::make_unique<TSaverWindow>(form, [this] {
        StopSound();
        EndProgram();
    });
}

TWindowHandle TQtSaverHost::ScreenSaveWindow() {
    return FWindow ? FWindow->winId() : 0;
}

void TQtSaverHost::EndProgram() {
    // Ends at once, as the saver always has: no window is unloaded, no further event handled.
    std::fflush(stderr);
    std::_Exit(0);
}

void TQtSaverHost::EndBySignal(int signal) {
    app::EndBySignal(signal);
}

} // namespace saver::app
