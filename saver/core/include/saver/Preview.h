// frm_Preview, the single Boppler shown in the display settings' little monitor, as a model: it
// reads its host window from the command line, draws kind 2's dance into a 186-pixel square on the
// desktop colour every 150 ms and ends the program once the host is no longer visible (checked every
// 50 ms). The GUI puts Image() into the host window and forwards both timers here.
#pragma once

#include "saver/FrameBuffer.h"
#include "saver/ScreenCapture.h"
#include "saver/ScreenSave.h"
#include "saver/Sprites.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace saver {

// The desktop colour behind the preview: the classic teal of a fresh desktop.
inline constexpr std::int32_t DesktopColor = 0x808000;

class TfrmPreview {
public:
    static constexpr const char* Caption = "Form1";
    static constexpr int Timer1Interval = 50;  // milliseconds: watches the host
    static constexpr int Timer2Interval = 150; // milliseconds: the next frame
    static constexpr int SizePx = 2790 / TwipsPerPixel;
    static constexpr int SpriteLeft = 45;
    static constexpr int SpriteTop = 15;
    static constexpr int SpriteKind = 2;

    explicit TfrmPreview(TSpriteSheet sheet);

    // The load handler: the first frame and the host read from the command line. Returns the host,
    // or nothing when the line names no usable window: then there is nothing to show.
    std::optional<TWindowHandle> Load(std::string_view commandLine);

    // Timer1: ends the program through OnExit when the host is no longer visible.
    void Timer1(bool hostVisible);
    // Timer2: clears the picture to the desktop colour and draws the current frame through its mask.
    void Timer2();

    bool Timer1Enabled() const { return FTimer1Enabled; }
    std::int16_t PreviewFrame() const { return FPreviewFrame; }
    std::optional<TWindowHandle> PreviewParent() const { return FPreviewParent; }
    const TFrameBuffer& Image() const { return FImage; }
    std::function<void()> OnExit;

private:
    TSpriteSheet FSheet;
    std::int16_t FFrameWidth = FrameWidth[SpriteKind];
    std::int16_t FFrameHeight = FrameHeight[SpriteKind];
    std::int16_t FFrameCount = FrameCount[SpriteKind];
    std::int16_t FPreviewFrame = 1;
    std::optional<TWindowHandle> FPreviewParent;
    bool FTimer1Enabled = false;
    TFrameBuffer FImage;
};

} // namespace saver
