// Figures are averaged over the last whole second, so the text changes once a second and stays
// readable.
#include "saver/FpsLabel.h"

#include "platform/Fonts.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <cstdio>

namespace saver {

// A negative start marks the meter as not started, so the first call only takes the baseline and
// shows placeholders. Once a second has passed, the meter reports ticks per second and CPU time as
// a share of wall time: 60 ticks and 250 CPU ms over 1000 ms give "FPS: 60.0  CPU: 25.0%". Returns
// whether the image was redrawn.
bool TFpsMeter::Tick(double wallMs, double cpuMs) {
    if (FStartWall < 0) {
        FStartWall = wallMs;
        FStartCpu = cpuMs;
        FText = "FPS: --  CPU: --";
        Render();
        return true;
    }
    ++FTicks;
    const double elapsed = wallMs - FStartWall;
    if (elapsed < 1000) return false;
    char text[64];
    std::snprintf(text, sizeof text, "FPS: %.1f  CPU: %.1f%%", FTicks * 1000.0 / elapsed,
                  (cpuMs - FStartCpu) * 100.0 / elapsed);
    FText = text;
    FStartWall = wallMs;
    FStartCpu = cpuMs;
    FTicks = 0;
    Render();
    return true;
}

// White text on opaque black: each covered pixel takes the glyph coverage as its grey level,
// keeping the larger where glyphs overlap.
void TFpsMeter::Render() {
    FImage = TFrameBuffer(WidthPx, HeightPx, 0xFF000000u);
    static const auto font = platform::OpenFont({"Arial", 10, true, false});
    platform::TTextRect inner{4, 3, WidthPx - 4, HeightPx - 1};
    platform::DrawText(
        *font, FText, inner, platform::DT_NOPREFIX, [this](int x, int y, std::uint8_t coverage) {
            if (x < 0 || y < 0 || x >= WidthPx || y >= HeightPx) return;
            const std::uint32_t c = std::max<std::uint32_t>(FImage.Pixel(x, y) & 0xFF, coverage);
            FImage.SetPixel(x, y, 0xFF000000u | c << 16 | c << 8 | c);
        });
}

} // namespace saver
