// Windows laid out at fixed positions for one size: shown whole where the screen has room for them,
// and scrolled where it has not (a small screen, or a large scale factor), so that the title bar
// and every control stay within reach.
#pragma once

#include <QMargins>
#include <QObject>
#include <QSize>

class QScrollArea;
class QWidget;

namespace platform {

// The size of a window that shows `designed` at most and whose frame (`frame` around it) fits into
// `available`.
QSize FittedSize(QSize designed, QSize available, QMargins frame);

// Holds `content`, whose size is fixed at its design, in a frameless scroll area that fills
// `window`. Each time the window is shown it takes the content's size, or less where the screen it
// opens on is smaller, when scroll bars appear; a fixed window keeps that size, a resizable one
// starts with it. A window that nobody has placed is centred on its screen, frame included.
class TScreenFit : public QObject {
public:
    enum class TSize { Fixed, Resizable };

    TScreenFit(QWidget& window, QWidget* content, TSize size = TSize::Fixed);

    // Sizes the window for the screen it is on now.
    void Apply();
    QScrollArea* Area() const { return FArea; }

    // The frame a window manager puts around a window that has not been shown yet; generous, so
    // that the title bar stays on the screen whatever the theme.
    static constexpr QMargins GuessedFrame{4, 30, 4, 4};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMargins Frame() const;
    void Place();

    QWidget& FWindow;
    QWidget* FContent;
    QScrollArea* FArea;
    TSize FSize;
};

} // namespace platform
