// Windows of a fixed design on screens too small for them: they fit into what the screen offers and
// scroll; where there is room they keep their size and show no scroll bars.
#include "platform/ScreenFit.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace platform {
namespace {

// Each case gives the designed size, the screen's available size, the window frame and the
// expected size. For example, a 400x300 screen with a 4,30,4,4 frame leaves 400-8 by 300-34,
// giving 392x266, so the frame fits too. With no frame the whole 400x300 is used. A 5x5 screen
// would leave a negative size, yet the result stays 1x1.
TEST(ScreenFit, TheFrameOfTheFittedSizeStaysOnTheScreen) {
    struct Case {
        QSize Designed, Available;
        QMargins Frame;
        QSize Fitted;
    };
    for (const Case& c : {Case{{620, 329}, {1366, 768}, {4, 30, 4, 4}, {620, 329}},
                          Case{{620, 329}, {683, 384}, {4, 30, 4, 4}, {620, 329}},
                          Case{{620, 329}, {400, 300}, {4, 30, 4, 4}, {392, 266}},
                          Case{{620, 329}, {400, 300}, {0, 0, 0, 0}, {400, 300}},
                          Case{{100, 100}, {5, 5}, {4, 30, 4, 4}, {1, 1}}}) {
        // The available size is printed so a failing case can be told from the others.
        EXPECT_EQ(FittedSize(c.Designed, c.Available, c.Frame), c.Fitted)
            << c.Available.width() << "x" << c.Available.height();
    }
}

TEST(ScreenFit, ATooLargeWindowScrollsToTheFocusedControl) {
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Twice the primary screen's available size is too large on any screen, while 300x200 is taken
    // to fit every test screen.
    for (const QSize designed : {QSize(300, 200), screen * 2}) {
        QWidget window;
        auto* content = new QWidget(&window);
        content->resize(designed);
        auto* first = new QPushButton("First", content);
        auto* far = new QPushButton("Far", content);
        // Far sits near the bottom right corner of the content. On the oversized design that
        // corner starts outside the visible part, so tabbing to it must scroll.
        far->move(designed.width() - 80, designed.height() - 40);
        TScreenFit fit(window, content);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const bool fits = designed == QSize(300, 200);
        SCOPED_TRACE(fits ? "fits" : "too large");
        if (fits) {
            EXPECT_EQ(window.size(), designed);
        } else {
            EXPECT_LT(window.width(), designed.width());
            EXPECT_LT(window.height(), designed.height());
            // The frame, title bar included, has to stay within the screen's available area, not
            // just the client size.
            const QRect available = window.screen()->availableGeometry();
            EXPECT_LE(window.frameGeometry().width(), available.width());
            EXPECT_LE(window.frameGeometry().height(), available.height());
        }
        // Equal minimum and maximum sizes mean the window cannot be resized.
        EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "fixed";
        EXPECT_EQ(fit.Area()->verticalScrollBar()->isVisible(), !fits);
        EXPECT_EQ(fit.Area()->horizontalScrollBar()->isVisible(), !fits);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        ASSERT_TRUE(far->hasFocus());
        // Far's own rectangle is mapped into viewport coordinates. Containment means the area
        // scrolled far enough to show the whole button, not just part of it.
        const QRect shown(far->mapTo(fit.Area()->viewport(), QPoint(0, 0)), far->size());
        EXPECT_TRUE(fit.Area()->viewport()->rect().contains(shown)) << "Tab brings the control into view";
    }
}

} // namespace
} // namespace platform
