// The grab is made once per saver start, for the whole output; the capture then reads its rectangle
// from it.
#include "HostedDesktop.h"

#include "saver/Preview.h"

#include <cstdio>

namespace saver::app {

TFrameBuffer THostedDesktop::ReadWindow(TWindowHandle, bool, int left, int top, int width, int height) {
    TFrameBuffer result(width, height, ColorToPixel(DesktopColor));
    if (const auto grabbed = FOutput.GrabDesktop()) {
        result.Blit(0, 0, *grabbed, {left, top, width, height}, TRasterOp::SrcCopy);
    } else if (!FMissingNote.empty()) {
        std::fprintf(stderr, "frolicade: %s\n", FMissingNote.c_str());
        FMissingNote.clear();
    }
    return result;
}

} // namespace saver::app
