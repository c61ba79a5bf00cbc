// The saver over every output of a Wayland compositor: one surface per output, in the overlay layer
// above panels where the compositor offers the layer shell, a full-screen window otherwise. The
// outputs together make one picture, placed as the compositor lays them out, in device pixels. The
// surfaces take the keyboard and the pointer and pass them on; the desktop picture comes from the
// compositor's screen copy where it offers one.
#pragma once

#include "FrameOutput.h"

#include <functional>
#include <memory>
#include <string>

namespace saver::app {

class TWaylandOutput : public TFrameOutput {
public:
    // Connects to the compositor $WAYLAND_DISPLAY names and learns its outputs. Raises
    // std::runtime_error without a compositor, without an output, or without a way to show a surface.
    TWaylandOutput();
    ~TWaylandOutput() override;
    TWaylandOutput(const TWaylandOutput&) = delete;
    TWaylandOutput& operator=(const TWaylandOutput&) = delete;

    // Whether a compositor answers where the environment points: $WAYLAND_DISPLAY is set and Qt is
    // not told to use X11.
    static bool SessionAnswers();

    // Makes and shows the surfaces (with the picture Show last sent); until then nothing is seen.
    void Map();
    // Whether the surfaces lie in the overlay layer, above panels, rather than being full-screen windows.
    bool AbovePanels() const;

    // A key was pressed on one of the surfaces.
    std::function<void()> OnKey;
    // The pointer is at this point of the picture (entering a surface counts as a move).
    std::function<void(int x, int y)> OnPointer;
    // Whether the pointer is hidden over the surfaces.
    void SetPointerVisible(bool visible);

    TWindowHandle Window() const override { return 0; }
    int Width() const override;
    int Height() const override;
    std::uint32_t* Surface() override { return nullptr; }
    bool Alive() override;
    void Show(const TFrameBuffer& image, const std::vector<TRect>& changed,
              const std::vector<TOverlay>& overlays) override;
    void WaitUntilRead() override {}
    std::optional<TFrameBuffer> GrabDesktop() override;

    // The connection, its globals, the outputs with their surfaces and buffers; known to the code only.
    struct TState;

private:
    std::unique_ptr<TState> F;
};

} // namespace saver::app
