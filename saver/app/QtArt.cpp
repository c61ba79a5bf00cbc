// The artwork is decoded once per use; the dialogs are small and open rarely.
#include "QtArt.h"

namespace saver::app {

// Wraps the frame buffer's pixels in place, four bytes a pixel with rows packed end to end, then
// copies them so the image no longer depends on the buffer.
QImage ToImage(const TFrameBuffer& image) {
    return QImage(reinterpret_cast<const uchar*>(image.Pixels().data()), image.Width(), image.Height(),
                  qsizetype(image.Width()) * 4, QImage::Format_RGB32)
        .copy();
}

// Any pixel whose mask entry has non-zero red, green or blue becomes fully transparent; a mask of
// another size is ignored and the picture stays opaque.
QPixmap ToPixmap(const TMaskedPicture& art) {
    QImage image = ToImage(art.Picture).convertToFormat(QImage::Format_ARGB32);
    if (art.Mask.Width() == art.Picture.Width() && art.Mask.Height() == art.Picture.Height()) {
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((art.Mask.Pixel(x, y) & 0xFFFFFFu) != 0) row[x] = 0; // white in the mask: see-through
        }
    }
    return QPixmap::fromImage(image);
}

QPixmap DecorPicture() {
    return ToPixmap(LoadDialogArt(DecorPictureId));
}

QIcon DialogIcon() {
    return QIcon(ToPixmap(LoadDialogArt(DialogIconId, DialogIconMaskId)));
}

QCursor DropperCursor() {
    return QCursor(ToPixmap(LoadDialogArt(DropperCursorId, DropperCursorMaskId)), DropperHotSpotX,
                   DropperHotSpotY);
}

QFont DialogFont() {
    QFont font("Liberation Sans");
    font.setPointSize(8);
    return font;
}

QColor ToQColor(std::int32_t color) {
    // Red is the low byte and blue the third, so 0x0000FF gives pure red and 0xFF0000 pure blue.
    return QColor(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
}

} // namespace saver::app
