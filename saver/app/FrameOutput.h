// Where the saver's frames go when they pass Qt's painting by: a window of the X server, or the
// surfaces a Wayland compositor lays over its outputs. The view drives it each tick.
#pragma once

#include "saver/FrameBuffer.h"
#include "saver/ScreenCapture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace saver::app {

// A small picture laid over the saver's image where it stands (the clock, the frame rate).
struct TOverlay {
    const TFrameBuffer* Image = nullptr;
    int Left = 0;
    int Top = 0;
};

class TFrameOutput {
public:
    virtual ~TFrameOutput() = default;

    // The window drawn into, where the display system has window ids; 0 otherwise.
    virtual TWindowHandle Window() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // Memory of the output's size in which a picture of 0xFFRRGGBB pixels (rows top-down, one after
    // another) is what Show sends without a copy; null where there is none. It lives as long as the
    // output.
    virtual std::uint32_t* Surface() = 0;

    // False once what is drawn into has gone (destroyed, closed, or its display lost).
    virtual bool Alive() = 0;
    // Sends the rectangles of `image` that changed, the overlays over them, and whatever the display
    // asked to have drawn again.
    virtual void Show(const TFrameBuffer& image, const std::vector<TRect>& changed,
                      const std::vector<TOverlay>& overlays) = 0;
    // Returns once the display has read what Show sent from Surface(): only then may it be written.
    virtual void WaitUntilRead() = 0;

    // The desktop beneath the output as the display system lets us read it, or nothing.
    virtual std::optional<TFrameBuffer> GrabDesktop() = 0;
};

} // namespace saver::app
