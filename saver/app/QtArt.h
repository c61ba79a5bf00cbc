// The dialogs' look as Qt sees it: frame buffers as images, masked art as pixmaps with transparency,
// the dialog's icon, the eyedropper pointer and the compact dialog font.
#pragma once

#include "saver/DialogArt.h"
#include "saver/FrameBuffer.h"

#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace saver::app {

// A copy of the frame buffer's pixels.
QImage ToImage(const TFrameBuffer& image);
// The picture with its mask turned into transparency.
QPixmap ToPixmap(const TMaskedPicture& art);

QPixmap DecorPicture();
QIcon DialogIcon();
QCursor DropperCursor();
// The 8-point sans-serif face the dialogs were laid out for.
QFont DialogFont();
// The colour value (red in the low byte) as a Qt colour.
QColor ToQColor(std::int32_t color);

} // namespace saver::app
