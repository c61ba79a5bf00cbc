// The image view offscreen: what it shows for each kind of display, its paint thread and its clicks.
#include "pgraphic/view/PGImage.h"

#include "ViewTestSupport.h"
#include "pgraphic/view/ScreenDepth.h"

#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace pg::view {
namespace {

using namespace test;

class PGImageTest : public ::testing::Test {
protected:
    // Each test starts with a borderless 320x200 view that stretches with sAlways and has already
    // been exposed on screen.
    void SetUp() override {
        FView.SetBorder(false);
        FView.SetStretch(sAlways);
        FView.resize(320, 200);
        FView.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FView));
    }
    // Drops the forced screen depth, so the next test sees the real one.
    void TearDown() override { SetScreenBitsPerPixel(std::nullopt); }

    bool WaitForPaintImage() {
        return QTest::qWaitFor([&] {
            // A repaint on each poll lets a paint start the preparation and pick up its result.
            // qWaitFor also runs the event loop, so the posted result arrives.
            FView.PicBox().repaint();
            return !FView.Preparing();
        });
    }

    TPGImage FView;
};

TEST_F(PGImageTest, SqueezesTheWholePictureIntoTheView) {
    auto picture = Gradient24(640, 400);
    FView.SetPixelGraphic(picture.get());
    const QImage shot = Shot(FView);
    ASSERT_EQ(shot.size(), QSize(320, 200));
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (shot.pixel(x, y) !=
                Screen(picture->GetPixelColor(NearestSource(x, 320, 640), NearestSource(y, 200, 400))))
                ++wrong;
    EXPECT_EQ(wrong, 0);
    // True colour needs no screen copy: the picture is drawn at once, without a thread.
    EXPECT_FALSE(FView.Preparing());
    EXPECT_EQ(FView.PaintPixelGraphic(), nullptr);
}

TEST_F(PGImageTest, WithoutAPictureShowsOnlyTheControlsColour) {
    auto picture = Gradient24(64, 40);
    FView.SetColor(QColor(10, 120, 200));
    FView.SetPixelGraphic(picture.get());
    FView.SetPixelGraphic(nullptr);
    const QImage shot = Shot(FView);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ASSERT_EQ(shot.pixel(x, y), qRgb(10, 120, 200)) << x << "," << y;
}

TEST_F(PGImageTest, ShowsItsOwnCopyWhateverTheCallerDoesWithTheImage) {
    auto picture = Gradient24(320, 200);
    FView.SetPixelGraphic(picture.get());
    const QImage before = Shot(FView);
    picture->SetSize(10, 10, pf8Bit);
    picture.reset();
    EXPECT_EQ(Shot(FView), before);
    // At equal sizes the pixel at (100, 50) is the gradient's own, which the test expects to be
    // (100, 50, 7).
    EXPECT_EQ(before.pixel(100, 50), qRgb(100, 50, 7));
}

TEST_F(PGImageTest, PaletteDisplayShowsClocksThenTheReducedPicture) {
    SetScreenBitsPerPixel(8);
    FView.SetPicBoxFrameColor(QColor(255, 0, 0));
    FView.SetProgressClockLineColor(QColor(0, 0, 255));
    auto picture = Gradient24(640, 400);
    FView.SetPixelGraphic(picture.get());

    // The first paint starts the preparation; its result can only arrive through the event loop.
    const QImage waiting = Shot(FView);
    EXPECT_TRUE(FView.Preparing());
    // While the image is being prepared, the frame colour is at the corners and the clock line
    // colour is drawn.
    EXPECT_EQ(waiting.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(waiting.pixel(319, 199), qRgb(255, 0, 0));
    const auto clockLines = [&](QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += waiting.pixel(x, y) == qRgb(0, 0, 255);
        return n;
    };
    // The middle square is (320-15)/2, (200-15)/2 = (152, 92). The area at (40, 40) lies between
    // the clocks and has no line pixels.
    EXPECT_GT(clockLines({152, 92, 15, 15}), 20); // the middle clock
    EXPECT_GT(clockLines({5, 5, 15, 15}), 20);    // a corner clock
    EXPECT_EQ(clockLines({40, 40, 60, 40}), 0);

    ASSERT_TRUE(WaitForPaintImage());
    const TPixelGraphic* painted = FView.PaintPixelGraphic();
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(painted->PixelFormat(), pf8Bit);
    // The paint image keeps the picture's 640x400 size and is scaled when drawn.
    EXPECT_EQ(QSize(painted->Width(), painted->Height()), QSize(640, 400));
    // 252 colours chosen for the picture, the last 16 of them the system colours.
    ASSERT_LE(painted->PaletteCount(), 252);
    // The last entry is white and the sixteenth from the end is black.
    EXPECT_EQ(painted->GetPaletteEntry(painted->PaletteCount() - 1), RGB(255, 255, 255));
    EXPECT_EQ(painted->GetPaletteEntry(painted->PaletteCount() - 16), RGB(0, 0, 0));

    const QImage shown = Shot(FView);
    int wrong = 0;
    // A sample of every seventh row and fifth column is compared.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 320; x += 5)
            if (shown.pixel(x, y) !=
                Screen(painted->GetPixelColor(NearestSource(x, 320, 640), NearestSource(y, 200, 400))))
                ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST_F(PGImageTest, AResultOfAnEarlierPictureIsDropped) {
    SetScreenBitsPerPixel(8);
    auto first = Gradient24(64, 40);
    FView.SetPixelGraphic(first.get());
    FView.PicBox().repaint();
    ASSERT_TRUE(FView.Preparing());
    // The first job posts its result, which waits in the queue while nobody runs the event loop.
    while (FView.PaintThreadRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto second = Gradient24(32, 20);
    FView.SetPixelGraphic(second.get());
    FView.PicBox().repaint();
    ASSERT_TRUE(FView.Preparing());
    // Delivers only the queued results. If one is applied now, it must belong to the second
    // picture.
    QCoreApplication::sendPostedEvents(&FView, kImageReadyEvent);
    if (const TPixelGraphic* painted = FView.PaintPixelGraphic()) {
        EXPECT_EQ(painted->Width(), 32) << "the first picture's result was taken for the second's";
    }
    ASSERT_TRUE(WaitForPaintImage());
    ASSERT_NE(FView.PaintPixelGraphic(), nullptr);
    EXPECT_EQ(FView.PaintPixelGraphic()->Width(), 32);
}

TEST_F(PGImageTest, ANonFastStretchModeResamplesToTheBox) {
    FView.SetStretchMode(smPrecise);
    auto picture = Gradient24(640, 400);
    FView.SetPixelGraphic(picture.get());
    Shot(FView);
    // In a non-fast mode the paint image is resampled to the box in 24 bits.
    ASSERT_TRUE(WaitForPaintImage());
    const TPixelGraphic* painted = FView.PaintPixelGraphic();
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(painted->PixelFormat(), pf24Bit);
    EXPECT_EQ(QSize(painted->Width(), painted->Height()), QSize(320, 200));
    const QImage shown = Shot(FView);
    EXPECT_EQ(shown.pixel(17, 33), Screen(painted->GetPixelColor(17, 33)));
    EXPECT_EQ(shown.pixel(319, 199), Screen(painted->GetPixelColor(319, 199)));

    // Another box size needs another paint image.
    FView.resize(160, 100);
    Shot(FView);
    ASSERT_TRUE(WaitForPaintImage());
    ASSERT_NE(FView.PaintPixelGraphic(), nullptr);
    EXPECT_EQ(QSize(FView.PaintPixelGraphic()->Width(), FView.PaintPixelGraphic()->Height()),
              QSize(160, 100));
}

TEST_F(PGImageTest, WithoutThreadThePaintImageIsMadeAtOnce) {
    SetScreenBitsPerPixel(4);
    // Without a thread the 4-bit, pSys16 image is made during the paint itself, so no preparation
    // remains after the shot.
    FView.SetUseThread(false);
    auto picture = Gradient24(64, 40);
    FView.SetPixelGraphic(picture.get());
    Shot(FView);
    EXPECT_FALSE(FView.Preparing());
    ASSERT_NE(FView.PaintPixelGraphic(), nullptr);
    EXPECT_EQ(FView.PaintPixelGraphic()->PixelFormat(), pf4Bit);
    EXPECT_EQ(FView.PaintPixelGraphic()->PaletteIdent(), pSys16);
}

TEST_F(PGImageTest, KeepsTheOldPaintImageUntilTheNewOneArrives) {
    SetScreenBitsPerPixel(8);
    FView.SetKeepOldPaintPixelGraphic(true);
    auto first = Gradient24(64, 40);
    FView.SetPixelGraphic(first.get());
    Shot(FView);
    ASSERT_TRUE(WaitForPaintImage());
    const QImage old = Shot(FView);
    auto second = Indexed(64, 40, pf8Bit);
    FView.SetPixelGraphic(second.get());
    // While the second picture is being prepared, the first one's image is still shown.
    EXPECT_EQ(Shot(FView), old);
    EXPECT_TRUE(FView.Preparing());
    ASSERT_TRUE(WaitForPaintImage());
    EXPECT_NE(Shot(FView), old);
}

TEST_F(PGImageTest, ReduceOnLoadReplacesThePicture) {
    SetScreenBitsPerPixel(8);
    FView.SetReduceOnLoad(true);
    auto picture = Gradient24(64, 40);
    FView.SetPixelGraphic(picture.get());
    Shot(FView);
    ASSERT_TRUE(WaitForPaintImage());
    ASSERT_NE(FView.PixelGraphic(), nullptr);
    // The picture itself becomes the 8-bit one, so no separate paint image is kept and later
    // paints start no preparation.
    EXPECT_EQ(FView.PixelGraphic()->PixelFormat(), pf8Bit);
    EXPECT_EQ(FView.PaintPixelGraphic(), nullptr);
    Shot(FView);
    EXPECT_FALSE(FView.Preparing());
}

TEST(PGImage, DestroyedWhileItsThreadRuns) {
    SetScreenBitsPerPixel(8);
    // A picture of 2000x1500 keeps the thread busy while the view is destroyed after waits of 0,
    // 20 and 40 ms.
    auto picture = Gradient24(2000, 1500);
    for (int i = 0; i < 3; ++i) {
        auto view = std::make_unique<TPGImage>();
        view->SetStretch(sAlways);
        view->resize(320, 200);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->SetPixelGraphic(picture.get());
        Shot(*view);
        EXPECT_TRUE(view->Preparing());
        QTest::qWait(i * 20);
        view.reset();
        // Whatever it posted goes with it.
        QCoreApplication::sendPostedEvents();
    }
    SetScreenBitsPerPixel(std::nullopt);
}

TEST_F(PGImageTest, ClicksReachTheBoxOrTheControl) {
    FView.SetActionMode(amNone);
    FView.SetStretch(sNeverKAR);
    auto picture = Gradient24(100, 50);
    FView.SetPixelGraphic(picture.get());
    QSignalSpy box(&FView, &TPGImage::PicBoxClicked);
    QSignalSpy control(&FView, &TPGImage::Clicked);
    // With sNeverKAR the 100x50 box does not cover the point (200, 150), so a click there on the
    // viewport is the control's. The box click uses the box's own coordinates.
    QTest::mouseClick(&FView.PicBox(), Qt::LeftButton, {}, QPoint(50, 25));
    QTest::mouseClick(FView.viewport(), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(box.count(), 1);
    EXPECT_EQ(control.count(), 1);

    // sAlways: the box covers the control, so every click is the box's.
    FView.SetStretch(sAlways);
    QTest::mouseClick(FView.viewport(), Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseClick(&FView.PicBox(), Qt::LeftButton, {}, QPoint(200, 150));
    // Under sAlways the box fills the whole 320x200 view.
    EXPECT_EQ(FView.PicBox().geometry(), QRect(0, 0, 320, 200));
    EXPECT_EQ(box.count(), 2);
}

} // namespace
} // namespace pg::view
