// The screen depth seam.
#include "pgraphic/view/ScreenDepth.h"

#include <QGuiApplication>
#include <QScreen>
#include <atomic>

namespace pg::view {
namespace {

// 0 while unset; read by the GUI thread, set by tests between views.
std::atomic<int> gSetBits{0};

} // namespace

int ScreenBitsPerPixel() {
    if (const int bits = gSetBits.load()) return bits;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->depth();
    return 24;
}

void SetScreenBitsPerPixel(std::optional<int> Bits) {
    gSetBits = Bits.value_or(0);
}

} // namespace pg::view
