// The --fps corner of a hosted saver: frames per second and the program's share of one core, measured
// over about a second and drawn as white text on a black box.
#pragma once

#include "saver/FrameBuffer.h"

#include <string>

namespace saver {

class TFpsMeter {
public:
    static constexpr int WidthPx = 190;
    static constexpr int HeightPx = 20;

    // Notes a tick at wall-clock time `wallMs` when the process had used `cpuMs` of processor time;
    // true when a second has passed and the text and image show new figures.
    bool Tick(double wallMs, double cpuMs);
    const std::string& Text() const { return FText; }
    const TFrameBuffer& Image() const { return FImage; }

private:
    void Render();

    double FStartWall = -1;
    double FStartCpu = 0;
    int FTicks = 0;
    std::string FText;
    TFrameBuffer FImage;
};

} // namespace saver
