// Starts a program and ends as soon as its window with a given caption is mapped and painted, then
// kills the program: hyperfine times this to measure a GUI program's start.
// Usage: wait_for_window CAPTION PROGRAM [ARGS...]. Needs a display with a black root window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

bool HasCaption(Display* display, Window window, const char* caption) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) return false;
    const bool same = std::strcmp(name, caption) == 0;
    XFree(name);
    return same;
}

// A painted window shows its face colour near its bottom-right corner, where nothing else is drawn;
// before it is painted that spot shows the black root.
bool Painted(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.width < 20 ||
        attributes.height < 20)
        return false;
    XImage* image =
        XGetImage(display, window, attributes.width - 12, attributes.height - 12, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return (pixel & 0xFFFFFF) != 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: wait_for_window CAPTION PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "wait_for_window: no display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    Window shown = 0;
    while (!shown) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && HasCaption(display, event.xmap.window, argv[1]))
            shown = event.xmap.window;
    }
    while (!Painted(display, shown)) std::this_thread::sleep_for(std::chrono::microseconds(500));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return 0;
}
