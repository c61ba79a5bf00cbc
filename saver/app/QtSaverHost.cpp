// The saver's host on Qt and X11.
#include "QtSaverHost.h"

#include "TerminationSignals.h"
#include "platform/Cursor.h"
#include "saver/SoundResource.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace saver::app {

TX11Desktop& TQtSaverHost::Desktop() {
    if (!FDesktop) FDesktop = std::make_unique<TX11Desktop>();
    return *FDesktop;
}

TFrameOutput* TQtSaverHost::Output() {
    if (FWaylandOutput) return FWaylandOutput.get();
    return FHostedOutput.get();
}

bool TQtSaverHost::FindWindowByCaption(const std::string& caption) {
    if (FInstanceLock) return !FInstanceLock->Take();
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

void TQtSaverHost::ShowOnWayland() {
    FWaylandOutput = std::make_unique<TWaylandOutput>();
    const char* display = std::getenv("WAYLAND_DISPLAY");
    FInstanceLock = std::make_unique<TSaverInstanceLock>(display ? display : "");
    FHostedDesktop = std::make_unique<THostedDesktop>(
        *FWaylandOutput, "the compositor lends no picture of the desktop; its colour is shown instead");
}

// The whole X screen in device pixels, every monitor included: the same rectangle is captured. A
// hosted saver fills its window instead, and on Wayland the saver every output.
int TQtSaverHost::ScreenWidthPx() {
    if (TFrameOutput* output = Output()) return output->Width();
    return Desktop().ScreenWidth();
}
int TQtSaverHost::ScreenHeightPx() {
    if (TFrameOutput* output = Output()) return output->Height();
    return Desktop().ScreenHeight();
}

TWindowImageSource& TQtSaverHost::Screen() {
    if (FHostedDesktop) return *FHostedDesktop;
    return Desktop();
}

bool TQtSaverHost::Start() {
    if (FWindow) FWindow->Start();
    if (FWaylandOutput && FHostedView) FWaylandOutput->Map();
    if (FHostedView) FHostedView->Start();
    if (FConfig) FConfig->Start();
    return FWindow || FHostedView || FConfig || FPreview;
}

void TQtSaverHost::ScreenSaveLoaded(TfrmScreenSave& form) {
    if (FWaylandOutput) {
        // The surfaces take the input that the saver window takes on X11, and hide the pointer.
        FWaylandOutput->OnKey = [&form] { form.KeyDown(); };
        FWaylandOutput->OnPointer = [&form](int x, int y) { form.MouseMoveAtPixel(x, y); };
        const auto applyCursor = [this](bool visible) { FWaylandOutput->SetPointerVisible(visible); };
        platform::SetCursorVisibilityHandler(applyCursor);
        applyCursor(platform::CursorDisplayCount() >= 0);
        FHostedView = std::make_unique<THostedView>(form, *FWaylandOutput, false, [this] {
            StopSound();
            EndProgram();
        });
        return;
    }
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
