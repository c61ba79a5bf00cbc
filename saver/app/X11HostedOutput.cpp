// One full-window image in the server's pixel format mirrors what the window shows; each tick copies
// the changed rectangles into it (unless the saver drew there itself) and puts just those, with MIT-SHM when
// the server can map our memory (a local server) and plain requests otherwise. Errors about the window mark
// it gone instead of ending the process, as Xlib would by default.
#include "X11HostedOutput.h"

#include "saver/DirtyTiles.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

namespace saver::app {
namespace {

// Errors of the last requests, noted by the handler (Xlib calls it on the thread that made them).
unsigned long lastErrorResource = 0;
bool anyError = false;

int NoteXError(Display*, XErrorEvent* event) {
    anyError = true;
    lastErrorResource = event->resourceid;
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

std::uint32_t FromVisualPixel(const Visual* visual, unsigned long value) {
    const auto channel = [value](unsigned long mask) -> std::uint32_t {
        if (mask == 0) return 0;
        int shift = 0, bits = 0;
        while (!((mask >> shift) & 1)) ++shift;
        while ((mask >> (shift + bits)) & 1) ++bits;
        const unsigned long v = (value & mask) >> shift;
        return std::uint32_t(bits >= 8 ? v >> (bits - 8) : v * 255 / ((1ul << bits) - 1));
    };
    return 0xFF000000u | channel(visual->red_mask) << 16 | channel(visual->green_mask) << 8 |
           channel(visual->blue_mask);
}

// Where the daemon keeps its helpers; found on $PATH as well.
std::string FindGrabber() {
    for (const char* dir : {"/usr/libexec/xscreensaver", "/usr/lib/xscreensaver"}) {
        const std::string path = std::string(dir) + "/xscreensaver-getimage";
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return "xscreensaver-getimage";
}

} // namespace

struct TX11HostedOutput::TState {
    Display* Dpy = nullptr;
    ::Window Target = 0;
    bool OwnWindow = false;
    Atom DeleteWindow = 0;
    int Width = 0;
    int Height = 0;
    bool Alive = true;
    Visual* TargetVisual = nullptr;
    int Depth = 0;
    GC Gc = nullptr;
    XImage* Mirror = nullptr;
    XShmSegmentInfo Segment{};
    bool Shared = false;
    int CompletionEvent = 0; // the event type that says the server has read a shared image
    bool Reading = false;    // the server may still be reading the shared image
    bool DirectCopy = false;
    std::vector<TRect> Exposed; // asked for again by the server, sent with the next picture
    long PixelsSent = 0;
    TDirtyTiles Dirty{0, 0};

    ~TState() {
        if (Dpy) {
            if (Shared) XShmDetach(Dpy, &Segment);
            if (Gc) XFreeGC(Dpy, Gc);
            if (OwnWindow && Alive) XDestroyWindow(Dpy, Target);
            XSync(Dpy, False);
        }
        if (Mirror) {
            if (Shared) Mirror->data = nullptr; // the segment's memory, not malloc's
            XDestroyImage(Mirror);
        }
        if (Shared) ::shmdt(Segment.shmaddr);
        if (Dpy) XCloseDisplay(Dpy);
    }

    void OpenDisplay() {
        Dpy = XOpenDisplay(nullptr);
        if (!Dpy) throw std::runtime_error("Cannot open the X display");
        XSetErrorHandler(NoteXError);
    }

    // Takes the window's size and visual, listens for what happens to it and makes the mirror.
    void Attach() {
        XWindowAttributes attributes{};
        anyError = false;
        if (!XGetWindowAttributes(Dpy, Target, &attributes))
            throw std::runtime_error("The window " + std::to_string(Target) + " cannot be drawn into");
        Width = attributes.width;
        Height = attributes.height;
        TargetVisual = attributes.visual;
        Depth = attributes.depth;
        // Others may listen to the same window: a daemon's window or the root stays theirs.
        XSelectInput(Dpy, Target, attributes.your_event_mask | ExposureMask | StructureNotifyMask);
        Gc = XCreateGC(Dpy, Target, 0, nullptr);
        Dirty = TDirtyTiles(Width, Height);
        MakeMirror();
        DirectCopy = Mirror->bits_per_pixel == 32 && Mirror->byte_order == LSBFirst &&
                     TargetVisual->red_mask == 0xFF0000 && TargetVisual->green_mask == 0xFF00 &&
                     TargetVisual->blue_mask == 0xFF;
    }

    void MakeMirror() {
        if (XShmQueryExtension(Dpy)) {
            Mirror = XShmCreateImage(Dpy, TargetVisual, unsigned(Depth), ZPixmap, nullptr, &Segment,
                                     unsigned(Width), unsigned(Height));
            if (Mirror) {
                Segment.shmid = ::shmget(
                    IPC_PRIVATE, std::size_t(Mirror->bytes_per_line) * std::size_t(Height), IPC_CREAT | 0600);
                Segment.shmaddr = Segment.shmid >= 0 ? static_cast<char*>(::shmat(Segment.shmid, nullptr, 0))
                                                     : reinterpret_cast<char*>(-1);
                if (Segment.shmaddr != reinterpret_cast<char*>(-1)) {
                    Mirror->data = Segment.shmaddr;
                    Segment.readOnly = False;
                    anyError = false;
                    XShmAttach(Dpy, &Segment);
                    XSync(Dpy, False);
                    Shared = !anyError; // a remote server cannot reach our memory
                    CompletionEvent = XShmGetEventBase(Dpy) + ShmCompletion;
                    if (!Shared) ::shmdt(Segment.shmaddr);
                }
                // Marked for removal now: the segment goes away with the last user, even on a crash.
                if (Segment.shmid >= 0) ::shmctl(Segment.shmid, IPC_RMID, nullptr);
                if (!Shared) {
                    Mirror->data = nullptr;
                    XDestroyImage(Mirror);
                    Mirror = nullptr;
                }
            }
        }
        if (Mirror) return;
        Mirror = XCreateImage(Dpy, TargetVisual, unsigned(Depth), ZPixmap, 0, nullptr, unsigned(Width),
                              unsigned(Height), 32, 0);
        if (!Mirror) throw std::runtime_error("Cannot make an image for the window");
        Mirror->data =
            static_cast<char*>(std::calloc(std::size_t(Mirror->bytes_per_line), std::size_t(Height)));
        if (!Mirror->data) throw std::runtime_error("Out of memory for the window's image");
    }

    void CopyIn(const TFrameBuffer& image, TRect source, int atX, int atY) {
        // Held inside both pictures.
        if (source.Left < 0) atX -= source.Left, source.Width += source.Left, source.Left = 0;
        if (source.Top < 0) atY -= source.Top, source.Height += source.Top, source.Top = 0;
        if (atX < 0) source.Left -= atX, source.Width += atX, atX = 0;
        if (atY < 0) source.Top -= atY, source.Height += atY, atY = 0;
        source.Width = std::min({source.Width, Width - atX, image.Width() - source.Left});
        source.Height = std::min({source.Height, Height - atY, image.Height() - source.Top});
        if (source.IsEmpty()) return;
        for (int y = 0; y < source.Height; ++y) {
            const std::uint32_t* from = image.Row(source.Top + y) + source.Left;
            if (DirectCopy) {
                char* to = Mirror->data + std::size_t(atY + y) * std::size_t(Mirror->bytes_per_line) +
                           std::size_t(atX) * 4;
                std::memcpy(to, from, std::size_t(source.Width) * 4);
            } else {
                for (int x = 0; x < source.Width; ++x)
                    XPutPixel(Mirror, atX + x, atY + y, ToVisualPixel(TargetVisual, from[x]));
            }
        }
    }

    // The part of r inside the window.
    TRect Inside(const TRect& r) const {
        const int left = std::max(r.Left, 0), top = std::max(r.Top, 0);
        const int right = std::min(r.Left + r.Width, Width), bottom = std::min(r.Top + r.Height, Height);
        return right <= left || bottom <= top ? TRect{} : TRect{left, top, right - left, bottom - top};
    }

    // Sends a part of the window; with `notify`, the server reports when it has read the shared image.
    void Send(const TRect& r, bool notify) {
        if (Shared)
            XShmPutImage(Dpy, Target, Gc, Mirror, r.Left, r.Top, r.Left, r.Top, unsigned(r.Width),
                         unsigned(r.Height), notify ? True : False);
        else
            XPutImage(Dpy, Target, Gc, Mirror, r.Left, r.Top, r.Left, r.Top, unsigned(r.Width),
                      unsigned(r.Height));
    }

    // An error about the window means it is gone.
    void NoteErrors() {
        if (anyError && lastErrorResource == Target) Alive = false;
        anyError = false;
    }
};

TX11HostedOutput::TX11HostedOutput(TWindowHandle window) : F(std::make_unique<TState>()) {
    F->OpenDisplay();
    F->Target = ::Window(window);
    F->Attach();
}

TX11HostedOutput::TX11HostedOutput(int width, int height, const std::string& title)
    : F(std::make_unique<TState>()) {
    F->OpenDisplay();
    const int screen = DefaultScreen(F->Dpy);
    // Never larger than the screen, so that every corner (the frame rate, the clock) can be seen.
    width = std::min(width, DisplayWidth(F->Dpy, screen));
    height = std::min(height, DisplayHeight(F->Dpy, screen));
    F->Target =
        XCreateSimpleWindow(F->Dpy, RootWindow(F->Dpy, screen), 0, 0, unsigned(width), unsigned(height), 0,
                            BlackPixel(F->Dpy, screen), BlackPixel(F->Dpy, screen));
    F->OwnWindow = true;
    XStoreName(F->Dpy, F->Target, title.c_str());
    F->DeleteWindow = XInternAtom(F->Dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(F->Dpy, F->Target, &F->DeleteWindow, 1);
    F->Attach();
    XMapWindow(F->Dpy, F->Target);
    XFlush(F->Dpy);
}

TX11HostedOutput::~TX11HostedOutput() = default;

TWindowHandle TX11HostedOutput::Window() const {
    return F->Target;
}
int TX11HostedOutput::Width() const {
    return F->Width;
}
int TX11HostedOutput::Height() const {
    return F->Height;
}
bool TX11HostedOutput::UsesSharedMemory() const {
    return F->Shared;
}
long TX11HostedOutput::PixelsSent() const {
    return F->PixelsSent;
}

std::uint32_t* TX11HostedOutput::Surface() {
    const bool packed = F->DirectCopy && F->Shared && F->Mirror->bytes_per_line == 4 * F->Width;
    return packed ? reinterpret_cast<std::uint32_t*>(F->Mirror->data) : nullptr;
}

bool TX11HostedOutput::Alive() {
    HandleEvents();
    return F->Alive;
}

void TX11HostedOutput::HandleEvents() {
    while (F->Alive && XPending(F->Dpy)) {
        XEvent event{};
        XNextEvent(F->Dpy, &event);
        if (F->Shared && event.type == F->CompletionEvent)
            F->Reading = false;
        else if (event.type == Expose && event.xexpose.window == F->Target)
            F->Exposed.push_back(
                {event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height});
        else if (event.type == DestroyNotify && event.xdestroywindow.window == F->Target)
            F->Alive = false;
        else if (event.type == ClientMessage && F->OwnWindow &&
                 Atom(event.xclient.data.l[0]) == F->DeleteWindow)
            F->Alive = false;
    }
    F->NoteErrors();
}

void TX11HostedOutput::WaitUntilRead() {
    HandleEvents();
    if (!F->Reading) return;
    // The server's note has not come yet (or never will: a request about a vanished window fails
    // without one); once a round trip is over, every earlier request has been carried out.
    XSync(F->Dpy, False);
    F->Reading = false;
    HandleEvents();
}

void TX11HostedOutput::Show(const TFrameBuffer& image, const std::vector<TRect>& changed,
                            const std::vector<TOverlay>& overlays) {
    WaitUntilRead(); // the mirror is written below
    if (!F->Alive) return;
    // The union, so that what overlaps (a sprite's old and new place) is copied and sent once.
    for (const TRect& r : F->Exposed) F->Dirty.Add(r);
    F->Exposed.clear();
    for (const TRect& r : changed) F->Dirty.Add(r);
    const std::vector<TRect> region = F->Dirty.Take();
    if (image.Pixels().data() != Surface())
        for (const TRect& r : region) F->CopyIn(image, r, r.Left, r.Top);
    std::vector<TRect> send = region;
    for (const TOverlay& o : overlays) {
        if (!o.Image) continue;
        F->CopyIn(*o.Image, {0, 0, o.Image->Width(), o.Image->Height()}, o.Left, o.Top);
        send.push_back({o.Left, o.Top, o.Image->Width(), o.Image->Height()});
    }
    F->PixelsSent = 0;
    std::vector<TRect> parts;
    for (const TRect& r : send)
        if (const TRect part = F->Inside(r); !part.IsEmpty()) parts.push_back(part);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        F->Send(parts[i], i + 1 == parts.size());
        F->PixelsSent += long(parts[i].Width) * parts[i].Height;
    }
    // Not waited for here: the server's note that it has read the shared image usually comes while
    // the next tick is still ahead, and WaitUntilRead then finds it without a round trip.
    F->Reading = F->Shared && !parts.empty();
    XFlush(F->Dpy);
}

std::optional<TFrameBuffer> TX11HostedOutput::GrabDesktop() {
    const Pixmap pixmap =
        XCreatePixmap(F->Dpy, F->Target, unsigned(F->Width), unsigned(F->Height), unsigned(F->Depth));
    XSync(F->Dpy, False);
    const std::string grabber = FindGrabber();
    const std::string window = std::to_string(F->Target), target = std::to_string(pixmap);
    // The helper says in its report when it was not allowed any picture and drew colour bars.
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) report[0] = report[1] = -1;
    const pid_t child = ::fork();
    if (child == 0) {
        if (report[1] >= 0) ::dup2(report[1], 2);
        ::execlp(grabber.c_str(), grabber.c_str(), "--verbose", window.c_str(), target.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (report[1] >= 0) ::close(report[1]);
    std::string said;
    char buffer[512];
    ssize_t got = 0;
    while (report[0] >= 0 && (got = ::read(report[0], buffer, sizeof buffer)) != 0) {
        if (got > 0)
            said.append(buffer, std::size_t(got));
        else if (errno != EINTR)
            break;
    }
    if (report[0] >= 0) ::close(report[0]);
    int status = 0;
    pid_t waited = -1;
    while (child > 0 && (waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    const bool grabbed = waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                         said.find("colorbars") == std::string::npos;
    std::optional<TFrameBuffer> result;
    if (grabbed) {
        anyError = false;
        XImage* image =
            XGetImage(F->Dpy, pixmap, 0, 0, unsigned(F->Width), unsigned(F->Height), AllPlanes, ZPixmap);
        if (image) {
            TFrameBuffer picture(F->Width, F->Height);
            for (int y = 0; y < F->Height; ++y)
                for (int x = 0; x < F->Width; ++x)
                    picture.SetPixel(x, y, FromVisualPixel(F->TargetVisual, XGetPixel(image, x, y)));
            XDestroyImage(image);
            result = std::move(picture);
        }
    }
    XFreePixmap(F->Dpy, pixmap);
    XSync(F->Dpy, False);
    return result;
}

} // namespace saver::app
