// The desktop picture of a hosted saver: what the daemon's grabber gives for the host window, or the
// desktop colour when the grabber is missing or refuses.
#pragma once

#include "X11HostedOutput.h"
#include "saver/ScreenCapture.h"

namespace saver::app {

class THostedDesktop : public TWindowImageSource {
public:
    explicit THostedDesktop(TX11HostedOutput& output) : FOutput(output) {}

    TWindowHandle DesktopWindow() override { return FOutput.Window(); }
    int ScreenWidth() override { return FOutput.Width(); }
    int ScreenHeight() override { return FOutput.Height(); }
    TFrameBuffer ReadWindow(TWindowHandle window, bool client, int left, int top, int width,
                            int height) override;
    std::optional<TPalette> SystemPalette() override { return std::nullopt; }

private:
    TX11HostedOutput& FOutput;
};

} // namespace saver::app
