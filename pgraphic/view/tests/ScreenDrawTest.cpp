// Drawing images on the screen: every pixel format, nearest-pixel scaling, clipping, scaled devices,
// colour tables.
#include "pgraphic/view/ScreenDraw.h"

#include "ViewTestSupport.h"

#include <gtest/gtest.h>

namespace pg::view {
namespace {

using namespace test;

// Draws `image` into a target of `size` and checks every pixel against its nearest source pixel.
void ExpectNearestPixels(TPixelGraphic& image, QSize size) {
    QImage screen(size, QImage::Format_RGB32);
    // The magenta fill makes any pixel left undrawn a mismatch.
    screen.fill(Qt::magenta);
    {
        // The painter's scope ends before the pixels are read, so all drawing is done.
        QPainter painter(&screen);
        Draw(painter, QRect(QPoint(0, 0), size), image);
    }
    int wrong = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb expected =
                Screen(image.GetPixelColor(NearestSource(x, size.width(), image.Width()),
                                           NearestSource(y, size.height(), image.Height())));
            // Only the first four wrong pixels are reported in detail, while all of them are
            // counted.
            if (screen.pixel(x, y) != expected && ++wrong < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << screen.pixel(x, y)
                              << " instead of " << expected;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(ScreenDraw, EveryPixelFormatScalesByNearestPixel) {
    struct TCase {
        const char* Name;
        std::unique_ptr<TPixelGraphic> Image;
        QSize Target;
    };
    // The cases cover every indexed depth as well as 24 bits, in squeezing, enlarging and
    // same-size drawing. The 33-pixel width gives 24-bit rows of 99 bytes.
    TCase cases[] = {
        {"24 bit squeezed", Gradient24(640, 400), {320, 200}},
        {"24 bit enlarged", Gradient24(7, 5), {23, 17}},
        {"24 bit same size, odd width", Gradient24(33, 9), {33, 9}},
        {"8 bit squeezed", Indexed(640, 400, pf8Bit), {320, 200}},
        {"4 bit enlarged", Indexed(13, 7, pf4Bit), {40, 30}},
        {"1 bit squeezed", Indexed(101, 37, pf1Bit), {50, 20}},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectNearestPixels(*c.Image, c.Target);
    }
}

TEST(ScreenDraw, DrawsOnlyInsideTheRectangleAndTheClip) {
    auto image = Gradient24(40, 40);
    QImage screen(100, 100, QImage::Format_RGB32);
    screen.fill(Qt::magenta);
    TScreenBitmap cache;
    {
        QPainter painter(&screen);
        painter.setClipRect(QRect(30, 30, 20, 20));
        // The 40x40 image fills 80x80, so each source pixel covers two. Inside the clip from 30 to
        // 49, pixel 30 maps to (30-20)/2 = 5 and pixel 49 to 29/2 = 14. Points just outside the
        // clip stay magenta.
        StretchDrawToDC(painter, QRect(20, 20, 80, 80), *image, cache);
    }
    for (const QPoint p : {QPoint(29, 35), QPoint(50, 35), QPoint(35, 29), QPoint(35, 50), QPoint(10, 10)})
        EXPECT_EQ(screen.pixel(p), QColor(Qt::magenta).rgb()) << p.x() << "," << p.y();
    // Inside the clip: the picture scaled by two from the rectangle's corner.
    EXPECT_EQ(screen.pixel(30, 30), Screen(image->GetPixelColor(5, 5)));
    EXPECT_EQ(screen.pixel(49, 49), Screen(image->GetPixelColor(14, 14)));
}

TEST(ScreenDraw, AScaledDeviceGetsThePictureInItsOwnPixels) {
    // 50 x 30 logical pixels at (10, 5) are 100 x 60 pixels of a device at twice the scale.
    auto image = Gradient24(200, 120);
    QImage screen(240, 140, QImage::Format_RGB32);
    screen.setDevicePixelRatio(2);
    screen.fill(Qt::magenta);
    {
        QPainter painter(&screen);
        Draw(painter, QRect(10, 5, 50, 30), *image);
    }
    // The target in device pixels is the logical rectangle doubled: (10, 5, 50, 30) becomes (20,
    // 10, 100, 60). The 200x120 image then shrinks by two into it.
    const QRect target(20, 10, 100, 60);
    int wrong = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb expected =
                target.contains(x, y)
                    ? Screen(image->GetPixelColor(
                          NearestSource(x - target.left(), target.width(), image->Width()),
                          NearestSource(y - target.top(), target.height(), image->Height())))
                    : QColor(Qt::magenta).rgb();
            if (screen.pixel(x, y) != expected && ++wrong < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << screen.pixel(x, y)
                              << " instead of " << expected;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(ScreenDraw, ColorTableFillsShortPalettesWithTheFirstEntry) {
    TPixelGraphic image;
    image.SetSize(2, 2, pf4Bit);
    image.SetPaletteCount(3);
    image.SetPaletteEntry(0, RGB(10, 20, 30));
    image.SetPaletteEntry(2, RGB(200, 100, 50));
    // A 4-bit image always gets a table of 16 entries. Entry 1, never set, is black, and entries 3
    // to 15, past the count, repeat entry 0.
    const QList<QRgb> table = ColorTableOf(image);
    ASSERT_EQ(table.size(), 16);
    EXPECT_EQ(table[0], qRgb(10, 20, 30));
    EXPECT_EQ(table[1], qRgb(0, 0, 0));
    EXPECT_EQ(table[2], qRgb(200, 100, 50));
    EXPECT_EQ(table[15], qRgb(10, 20, 30));

    image.SetPaletteCount(0);
    // With no palette entries the table is 16 black entries, while a true colour image gets an
    // empty table.
    EXPECT_EQ(ColorTableOf(image), QList<QRgb>(16, qRgb(0, 0, 0)));
    TPixelGraphic trueColor;
    trueColor.SetSize(1, 1, pf24Bit);
    EXPECT_TRUE(ColorTableOf(trueColor).isEmpty());
}

} // namespace
} // namespace pg::view
