// Xlib's default error handler ends the process, and a destroyed host window makes every request on
// it fail; ours ignores the errors, and the failing round trips answer "not viewable".
#include "X11PreviewPane.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace saver::app {
namespace {

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

unsigned long ToVisualPixel(const Visual* visual, std::uint32_t pixel) {
    const auto scale = [](unsigned long mask, unsigned value) {
        if (mask == 0) return 0ul;
        int shift = 0, bits = 0;
        while (!((mask >> shift) & 1)) ++shift;
        while ((mask >> (shift + bits)) & 1) ++bits;
        const unsigned long v = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
        return v << shift & mask;
    };
    return scale(visual->red_mask, pixel >> 16 & 0xFF) | scale(visual->green_mask, pixel >> 8 & 0xFF) |
           scale(visual->blue_mask, pixel & 0xFF);
}

} // namespace

TX11PreviewPane::TX11PreviewPane(TWindowHandle host, int sizePx, std::uint32_t background)
    : FDisplay(XOpenDisplay(nullptr)), FHost(host), FWidth(sizePx), FHeight(sizePx) {
    if (!FDisplay) throw std::runtime_error("cannot open display");
    // A pane over the whole desktop would stay there for ever: the root window never goes away.
    for (int screen = 0; screen < ScreenCount(FDisplay); ++screen)
        if (RootWindow(FDisplay, screen) == FHost) {
            XCloseDisplay(FDisplay);
            char text[96];
            std::snprintf(text, sizeof text, "the window 0x%lx is the root window, not a preview window",
                          FHost);
            throw std::runtime_error(text);
        }
    XSetErrorHandler(IgnoreXError);
    // The host's colour must not show beside the picture: the pane reaches its edges, and shows its
    // background (the desktop colour) beyond the picture.
    XWindowAttributes hostAttributes{};
    if (XGetWindowAttributes(FDisplay, FHost, &hostAttributes)) {
        FWidth = std::max(FWidth, hostAttributes.width);
        FHeight = std::max(FHeight, hostAttributes.height);
    }
    const int screen = DefaultScreen(FDisplay);
    Visual* visual = DefaultVisual(FDisplay, screen);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = ToVisualPixel(visual, background);
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap(FDisplay, screen);
    // The default visual, not the host's: a host with another depth must not change how we draw.
    FPane = XCreateWindow(FDisplay, FHost, 0, 0, unsigned(FWidth), unsigned(FHeight), 0,
                          DefaultDepth(FDisplay, screen), InputOutput, visual,
                          CWBackPixel | CWBorderPixel | CWColormap, &attributes);
    XMapWindow(FDisplay, FPane);
    XSync(FDisplay, False);
}

TX11PreviewPane::~TX11PreviewPane() {
    XCloseDisplay(FDisplay);
}

bool TX11PreviewPane::HostViewable() {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(FDisplay, FHost, &attributes)) return false;
    if (attributes.width > FWidth || attributes.height > FHeight) {
        FWidth = std::max(FWidth, attributes.width);
        FHeight = std::max(FHeight, attributes.height);
        XResizeWindow(FDisplay, FPane, unsigned(FWidth), unsigned(FHeight));
        XFlush(FDisplay);
    }
    return attributes.map_state == IsViewable;
}

void TX11PreviewPane::Show(const TFrameBuffer& image) {
    const int screen = DefaultScreen(FDisplay);
    Visual* visual = DefaultVisual(FDisplay, screen);
    XImage* x = XCreateImage(FDisplay, visual, unsigned(DefaultDepth(FDisplay, screen)), ZPixmap, 0, nullptr,
                             unsigned(image.Width()), unsigned(image.Height()), 32, 0);
    if (!x) return;
    x->data = static_cast<char*>(std::malloc(std::size_t(x->bytes_per_line) * std::size_t(image.Height())));
    if (!x->data) {
        XDestroyImage(x);
        return;
    }
    for (int y = 0; y < image.Height(); ++y)
        for (int col = 0; col < image.Width(); ++col)
            XPutPixel(x, col, y, ToVisualPixel(visual, image.Pixel(col, y)));
    const GC gc = DefaultGC(FDisplay, screen);
    XPutImage(FDisplay, FPane, gc, x, 0, 0, 0, 0, unsigned(image.Width()), unsigned(image.Height()));
    XDestroyImage(x); // frees the pixel data too
    XFlush(FDisplay);
}

} // namespace saver::app
