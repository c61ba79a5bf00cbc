// Reading a picture only to show it: no larger than the box it is shown in needs, and again at a
// finer scale once the box outgrows what was read.
#pragma once

#include "pgraphic/PixelGraphic.h"

#include <QSize>
#include <memory>
#include <string>

namespace pg::view {

// Reads File to be shown at Shown device pixels; a reader that can decode at a reduced scale may
// deliver less than the file holds, but never less than Shown. An empty Shown reads it whole.
// Throws the reader's errors. A read on another thread is given the settings taken on the thread
// that asked for it.
std::unique_ptr<TPixelGraphic> ReadForShowing(const std::string& File, QSize Shown,
                                              const TCodecSettings& Settings = TCodecSettings::Defaults());

// Whether a picture read at Read, of a file that holds Full, must be read again to be shown at
// Shown without enlarging it.
bool NeedsFinerReading(QSize Read, QSize Full, QSize Shown);

} // namespace pg::view
