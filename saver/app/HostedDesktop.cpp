// The grab is made once per saver start, for the whole host window; the capture then reads its
// rectangle from it.
#include "HostedDesktop.h"

#include "saver/Preview.h"

namespace saver::app {

TFrameBuffer THostedDesktop::ReadWindow(TWindowHandle, bool, int left, int top, int width, int height) {
    TFrameBuffer result(width, height, ColorToPixel(DesktopColor));
    if (const auto grabbed = FOutput.GrabDesktop())
        result.Blit(0, 0, *grabbed, {left, top, width, height}, TRasterOp::SrcCopy);
    return result;
}

} // namespace saver::app
