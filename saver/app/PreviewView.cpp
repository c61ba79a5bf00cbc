// Timer2 runs from creation; Timer1 only once the picture box sits in its host.
#include "PreviewView.h"

namespace saver::app {

TPreviewView::TPreviewView(const std::string& commandLine, std::function<void()> endProgram)
    : FModel(LoadSpriteSheets()[TfrmPreview::SpriteKind]) {
    FModel.OnExit = endProgram;
    FTimer2.setInterval(TfrmPreview::Timer2Interval);
    connect(&FTimer2, &QTimer::timeout, this, [this] {
        FModel.Timer2();
        if (FPane) FPane->Show(FModel.Image());
    });
    FTimer2.start();

    const auto host = FModel.Load(commandLine);
    if (!host) {
        endProgram(); // nothing to draw into: end quietly
        return;
    }
    FPane = std::make_unique<TX11PreviewPane>(*host, TfrmPreview::SizePx, ColorToPixel(DesktopColor));
    FTimer1.setInterval(TfrmPreview::Timer1Interval);
    connect(&FTimer1, &QTimer::timeout, this, [this] { FModel.Timer1(FPane->HostViewable()); });
    if (FModel.Timer1Enabled()) FTimer1.start();
}

} // namespace saver::app
