// The saver's host on Qt and X11.
#include "QtSaverHost.h"

#include <cstdio>
#include <cstdlib>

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
    FPreview = std::make_unique<TPreviewView>(commandLine, [this] { EndProgram(); });
}

// The whole X screen in device pixels, every monitor included: the same rectangle is captured.
int TQtSaverHost::ScreenWidthPx() {
    return Desktop().ScreenWidth();
}
int TQtSaverHost::ScreenHeightPx() {
    return Desktop().ScreenHeight();
}

bool TQtSaverHost::Start() {
    if (FWindow) FWindow->Start();
    if (FConfig) FConfig->Start();
    return FWindow || FConfig || FPreview;
}

void TQtSaverHost::ScreenSaveLoaded(TfrmScreenSave& form) {
    FWindow = std::make_unique<TSaverWindow>(form);
}

TWindowHandle TQtSaverHost::ScreenSaveWindow() {
    return FWindow ? FWindow->winId() : 0;
}

void TQtSaverHost::EndProgram() {
    // Ends at once, as the saver always has: no window is unloaded, no further event handled.
    std::fflush(stderr);
    std::_Exit(0);
}

} // namespace saver::app
