// The preview's load and timers.
#include "saver/Preview.h"

#include "saver/WindowHandleText.h"

namespace saver {

TfrmPreview::TfrmPreview(TSpriteSheet sheet)
    : FSheet(std::move(sheet)), FImage(SizePx, SizePx, ColorToPixel(DesktopColor)) {}

std::optional<TWindowHandle> TfrmPreview::Load(std::string_view commandLine) {
    // Animation restarts at frame 1, and the visibility timer runs only when the command line
    // names a parent, which is returned for the caller to attach to.
    FPreviewFrame = 1;
    FPreviewParent = PreviewParentOf(commandLine);
    FTimer1Enabled = FPreviewParent.has_value();
    return FPreviewParent;
}

void TfrmPreview::Timer1(bool hostVisible) {
    // Once the host window is hidden, the preview asks to end.
    if (!hostVisible && OnExit) OnExit();
}

void TfrmPreview::Timer2() {
    FImage.Fill(ColorToPixel(DesktopColor));
    // Frames lie side by side, so frame n starts at (n - 1) frame widths; the counter then wraps,
    // so with 4 frames 4 becomes 1.
    const TRect frame{(FPreviewFrame - 1) * FFrameWidth, 0, FFrameWidth, FFrameHeight};
    FImage.DrawMasked(SpriteLeft, SpriteTop, FSheet.Sprite, FSheet.Mask, frame);
    FPreviewFrame = static_cast<std::int16_t>(FPreviewFrame % FFrameCount + 1);
}

} // namespace saver
