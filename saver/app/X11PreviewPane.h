// The preview's picture box moved into a foreign host window: a child window of our own inside the
// host, drawn with Xlib, and the host's visibility. The host may vanish at any moment; X errors about
// it are noted, never fatal.
#pragma once

#include "saver/FrameBuffer.h"
#include "saver/ScreenCapture.h"

using Display = struct _XDisplay;

namespace saver::app {

class TX11PreviewPane {
public:
    // Opens its own display connection and places a child window at (0, 0) of the host, filled with
    // `background` (a 0xFFRRGGBB pixel): a `sizePx` square, or the host's whole client area when that
    // is larger. Raises std::runtime_error without a display, or when the host is a root window.
    TX11PreviewPane(TWindowHandle host, int sizePx, std::uint32_t background);
    ~TX11PreviewPane();
    TX11PreviewPane(const TX11PreviewPane&) = delete;
    TX11PreviewPane& operator=(const TX11PreviewPane&) = delete;

    // Whether the host still exists and is viewable (mapped, and its ancestors too). A host that grew
    // is covered again.
    bool HostViewable();
    // Puts the picture into the child window.
    void Show(const TFrameBuffer& image);

private:
    Display* FDisplay;
    unsigned long FHost;
    unsigned long FPane = 0;
    int FWidth;
    int FHeight;
};

} // namespace saver::app
