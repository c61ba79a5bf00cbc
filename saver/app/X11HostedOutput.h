// The saver's picture in a window it does not own (a screen-saver daemon's window, the root window)
// or in a plain window of its own: only the rectangles that changed are sent to the X server, through
// shared memory where the server offers it. The window may vanish at any moment; that is noticed,
// never fatal.
#pragma once

#include "FrameOutput.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace saver::app {

class TX11HostedOutput : public TFrameOutput {
public:
    // Draws into `window` (the root window when it is the root's id). Raises std::runtime_error
    // without a display or when the window cannot be used.
    explicit TX11HostedOutput(TWindowHandle window);
    // Draws into a new top-level window of its own, `width` x `height` (at most the screen's size),
    // captioned `title`.
    TX11HostedOutput(int width, int height, const std::string& title);
    ~TX11HostedOutput() override;
    TX11HostedOutput(const TX11HostedOutput&) = delete;
    TX11HostedOutput& operator=(const TX11HostedOutput&) = delete;

    TWindowHandle Window() const override;
    int Width() const override;
    int Height() const override;
    bool UsesSharedMemory() const;
    // How many pixels the last Show sent to the server.
    long PixelsSent() const;

    // Memory of the window's size in which a picture of 0xFFRRGGBB pixels (rows top-down, one after
    // another) is what Show sends without a copy: the shared image, when the server's pixels have
    // that layout. Null otherwise. It lives as long as this output.
    std::uint32_t* Surface() override;

    // False once the window has been destroyed, or closed by the user when it is our own.
    bool Alive() override;
    // Sends the rectangles of `image` that changed, the overlays over them, and whatever the server
    // asked to have exposed again. An image drawn in Surface() is sent from there, and the overlays
    // are laid into it. The server reads the shared image after Show returns: see WaitUntilRead.
    void Show(const TFrameBuffer& image, const std::vector<TRect>& changed,
              const std::vector<TOverlay>& overlays) override;
    // Returns once the server has carried out everything Show sent: only then may the shared image
    // (Surface() among it) be written again, or the window be expected to show the picture.
    void WaitUntilRead() override;

    // The desktop as the daemon's helper grabs it for this window (it honours the user's choice of
    // whether snapshots may be taken), or nothing when the helper is missing or fails.
    std::optional<TFrameBuffer> GrabDesktop() override;

private:
    struct TState; // the X side: display, window, visual, the mirror image and its shared memory
    void HandleEvents();
    std::unique_ptr<TState> F;
};

} // namespace saver::app
