// The desktop picture of a saver that draws through an output: what the output can grab (the
// daemon's grabber for its host window, the compositor's screen copy), or the desktop colour when
// that is missing or refused.
#pragma once

#include "FrameOutput.h"
#include "saver/ScreenCapture.h"

#include <string>

namespace saver::app {

class THostedDesktop : public TWindowImageSource {
public:
    // `missingNote`, when given, is said once on stderr the first time the grab gives nothing.
    explicit THostedDesktop(TFrameOutput& output, std::string missingNote = {})
        : FOutput(output), FMissingNote(std::move(missingNote)) {}

    TWindowHandle DesktopWindow() override { return FOutput.Window(); }
    int ScreenWidth() override { return FOutput.Width(); }
    int ScreenHeight() override { return FOutput.Height(); }
    TFrameBuffer ReadWindow(TWindowHandle window, bool client, int left, int top, int width,
                            int height) override;
    std::optional<TPalette> SystemPalette() override { return std::nullopt; }

private:
    TFrameOutput& FOutput;
    std::string FMissingNote;
};

} // namespace saver::app
