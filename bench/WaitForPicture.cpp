// Starts a picture viewer and ends as soon as its window shows the picture: the window's centre
// pixel has the colour the test picture has there. Prints the seconds from the start to that frame,
// the viewer's peak memory in KiB and its processor seconds (user and system), then kills it.
// Usage: wait_for_picture RRGGBB PROGRAM [ARGS...]. Needs a display without a window manager.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Within a JPEG's error of the colour.
bool Near(unsigned long pixel, unsigned long colour) {
    int difference = 0;
    for (int shift = 0; shift < 24; shift += 8)
        difference += std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF));
    return difference <= 48;
}

bool ShowsColourAtCentre(Display* display, Window window, unsigned long colour) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
        attributes.width < 64 || attributes.height < 64)
        return false;
    XImage* image =
        XGetImage(display, window, attributes.width / 2, attributes.height / 2, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return Near(pixel, colour);
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0; // a window may go between being seen and being read
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: wait_for_picture RRGGBB PROGRAM [ARGS...]\n");
        return 2;
    }
    const unsigned long colour = std::strtoul(argv[1], nullptr, 16);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "wait_for_picture: no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    // Every window the viewer maps is watched until one shows the picture.
    std::vector<Window> mapped;
    bool found = false;
    while (!found) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify) mapped.push_back(event.xmap.window);
        }
        for (const Window window : mapped) found = found || ShowsColourAtCentre(display, window, colour);
        if (found) break;
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "wait_for_picture: %s ended without showing the picture\n", argv[2]);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(child, SIGKILL);
    rusage usage{};
    wait4(child, nullptr, 0, &usage);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("%.3f %ld %.3f\n", seconds, usage.ru_maxrss, cpu);
    XCloseDisplay(display);
    return 0;
}
