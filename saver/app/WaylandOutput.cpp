// One connection of our own to the compositor, beside Qt (which the saver does not use on Wayland),
// read from Qt's event loop. Each surface has two shared-memory buffers: a tick writes into one the
// compositor has released, bringing it up to date with what changed since it was last shown, so a
// frame costs the changed rectangles, not the screen. A frame finding both buffers held is dropped;
// what it changed is drawn with the next.
#include "WaylandOutput.h"

#include "saver/ScreenSave.h"
#include "wlr-layer-shell-unstable-v1-client.h"
#include "wlr-screencopy-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace saver::app {
namespace {

// No output is this large; a size beyond it from the compositor is refused, not allocated.
constexpr int MaxSide = 16384;
// More stale rectangles than this in a buffer are drawn as the whole buffer.
constexpr std::size_t MaxStale = 256;

// Overlap of two rectangles. Disjoint ones give zero width or height, never a negative one: for
// example, {0,0,10,10} and {15,0,5,5} give left 15 and right 10, so the width is 0.
TRect Intersect(const TRect& a, const TRect& b) {
    const int left = std::max(a.Left, b.Left), top = std::max(a.Top, b.Top);
    const int right = std::min(a.Left + a.Width, b.Left + b.Width);
    const int bottom = std::min(a.Top + a.Height, b.Top + b.Height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Pixel memory the compositor reads or writes: an anonymous file mapped here and shared as a pool.
struct TShmBuffer {
    wl_buffer* Buffer = nullptr;
    // MAP_FAILED, not null, marks "not mapped"; the destructor and Make both test for it.
    void* Data = MAP_FAILED;
    std::size_t Size = 0;
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    // Set when the buffer is committed and cleared by the compositor's release event. Show never
    // draws into a busy buffer.
    bool Busy = false;
    std::vector<TRect> Stale; // what changed since this buffer was last shown

    ~TShmBuffer() {
        if (Buffer) wl_buffer_destroy(Buffer);
        if (Data != MAP_FAILED) ::munmap(Data, Size);
    }
    // Stride is counted in bytes, so the row offset is worked out on a char pointer before the
    // cast to pixels.
    std::uint32_t* Row(int y) {
        return reinterpret_cast<std::uint32_t*>(static_cast<char*>(Data) + std::ptrdiff_t(y) * Stride);
    }

    // Null when the memory cannot be had.
    static std::unique_ptr<TShmBuffer> Make(wl_shm* shm, int width, int height, int stride,
                                            std::uint32_t format) {
        // Nothing is allocated until the sizes pass these checks: each side from 1 to MaxSide, and
        // a stride that holds a row of 4-byte pixels with no more than 256 bytes of padding. The
        // largest buffer allowed is 16384 × 65792 = 1,077,936,128 bytes, which still fits the
        // int32 pool size.
        if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide || stride < width * 4 ||
            stride > MaxSide * 4 + 256)
            return nullptr;
        auto buffer = std::make_unique<TShmBuffer>();
        buffer->Width = width;
        buffer->Height = height;
        buffer->Stride = stride;
        buffer->Size = std::size_t(stride) * std::size_t(height);
        const int fd = ::memfd_create("frolicade", MFD_CLOEXEC);
        if (fd < 0) return nullptr;
        // If ftruncate fails, Data stays MAP_FAILED and no wl_buffer is made.
        if (::ftruncate(fd, off_t(buffer->Size)) == 0)
            buffer->Data = ::mmap(nullptr, buffer->Size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (buffer->Data != MAP_FAILED) {
            wl_shm_pool* pool = wl_shm_create_pool(shm, fd, std::int32_t(buffer->Size));
            buffer->Buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
            wl_shm_pool_destroy(pool); // the buffer keeps the memory shared
        }
        ::close(fd); // the pool holds its own copy of the descriptor
        // This covers a failed truncate, map or buffer creation; dropping the unique_ptr unmaps
        // anything that was mapped.
        if (!buffer->Buffer) return nullptr;
        // A single static listener serves every buffer. The user data is the TShmBuffer's address,
        // which stays fixed because the object lives behind a unique_ptr.
        static const wl_buffer_listener released = {
            .release = [](void* data, wl_buffer*) { static_cast<TShmBuffer*>(data)->Busy = false; }};
        wl_buffer_add_listener(buffer->Buffer, &released, buffer.get());
        return buffer;
    }
};

// One output: where it sits and its size as the compositor reports them, then the surface and
// buffers that show the saver on it.
struct TScreen {
    wl_output* Output = nullptr;
    // The registry name under which the output was announced.
    std::uint32_t Name = 0;
    // Present only when the output manager was bound; its logical position then replaces the one
    // from wl_output geometry.
    zxdg_output_v1* Logical = nullptr;
    int X = 0; // the output's place in the compositor's layout
    int Y = 0;
    int ModeWidth = 0; // device pixels
    int ModeHeight = 0;
    // Clamped to 1–16 when the compositor reports it.
    int Scale = 1;
    bool Turned = false; // rotated a quarter: the mode's sides swap
    // Set by LayOut.
    TRect Place;         // in the picture

    wl_surface* Surface = nullptr;
    zwlr_layer_surface_v1* Layer = nullptr;
    xdg_surface* Shell = nullptr;
    xdg_toplevel* Toplevel = nullptr;
    int ConfiguredWidth = 0; // surface-local units; 0 leaves the size to us
    int ConfiguredHeight = 0;
    // Serial of the latest configure, acknowledged at the next Show.
    std::uint32_t Serial = 0;
    bool Configured = false;
    // Set by every configure and cleared once Show acknowledges it and fits the buffers to the
    // size.
    bool AckDue = false;
    // Set when the compositor closes the surface; Show then skips this screen, and Alive takes it
    // into account.
    bool Closed = false;
    // Two buffers, so one can be filled while the compositor still holds the other.
    std::array<std::unique_ptr<TShmBuffer>, 2> Buffers;
};

} // namespace

// All connection state, reached through F. The listeners receive it, or one of its screens, as
// user data.
struct TWaylandOutput::TState {
    // Gives the listeners a way back to the OnKey and OnPointer callbacks.
    TWaylandOutput* Self = nullptr;
    wl_display* Display = nullptr;
    wl_registry* Registry = nullptr;
    wl_compositor* Compositor = nullptr;
    std::uint32_t CompositorVersion = 0;
    wl_shm* Shm = nullptr;
    wl_seat* Seat = nullptr;
    wl_keyboard* Keyboard = nullptr;
    wl_pointer* Pointer = nullptr;
    zwlr_layer_shell_v1* LayerShell = nullptr;
    xdg_wm_base* WmBase = nullptr;
    zxdg_output_manager_v1* Layout = nullptr;
    zwlr_screencopy_manager_v1* ScreenCopy = nullptr;
    std::vector<std::unique_ptr<TScreen>> Screens;
    // Size of the whole picture, set by LayOut.
    int Width = 0;
    int Height = 0;
    std::unique_ptr<QSocketNotifier> Notifier;
    // The screen under the pointer, or null when the pointer is on none of ours.
    TScreen* PointerOn = nullptr;
    // Serial of the enter event, which wl_pointer_set_cursor requires.
    std::uint32_t PointerSerial = 0;
    bool PointerVisible = true;
    bool UserClosed = false;
    // Set by any failure to read, dispatch or flush, and never cleared.
    bool Lost = false;
    // Where the overlays were drawn in the previous Show, so that what they covered is drawn again
    // after they move.
    std::vector<TRect> OverlaysShown;

    ~TState() {
        // The notifier goes first so no Dispatch can run during teardown. Buffers and surfaces are
        // destroyed before the globals, and the display is disconnected last because every destroy
        // request is sent over it.
        Notifier.reset();
        for (auto& s : Screens) {
            for (auto& b : s->Buffers) b.reset();
            if (s->Layer) zwlr_layer_surface_v1_destroy(s->Layer);
            if (s->Toplevel) xdg_toplevel_destroy(s->Toplevel);
            if (s->Shell) xdg_surface_destroy(s->Shell);
            if (s->Surface) wl_surface_destroy(s->Surface);
            if (s->Logical) zxdg_output_v1_destroy(s->Logical);
            // Every screen still in the list has an Output, since Bind sets it when the screen is
            // made.
            wl_output_destroy(s->Output);
        }
        // The connection frees none of the objects made on it.
        if (Keyboard) wl_keyboard_destroy(Keyboard);
        if (Pointer) wl_pointer_destroy(Pointer);
        if (Seat) wl_seat_destroy(Seat);
        if (ScreenCopy) zwlr_screencopy_manager_v1_destroy(ScreenCopy);
        if (Layout) zxdg_output_manager_v1_destroy(Layout);
        if (WmBase) xdg_wm_base_destroy(WmBase);
        if (LayerShell) zwlr_layer_shell_v1_destroy(LayerShell);
        if (Shm) wl_shm_destroy(Shm);
        if (Compositor) wl_compositor_destroy(Compositor);
        if (Registry) wl_registry_destroy(Registry);
        if (Display) wl_display_disconnect(Display);
    }

    // Null when no screen owns the surface, which leaves PointerOn null so that pointer moves are
    // not reported.
    TScreen* ScreenOf(wl_surface* surface) {
        for (auto& s : Screens)
            if (s->Surface == surface) return s.get();
        return nullptr;
    }

    // Reads and handles what the compositor sent, without blocking.
    void Dispatch() {
        // prepare_read fails while events are already queued; reading is then skipped and only the
        // queued events are dispatched. After a successful prepare, the read must be either
        // completed or cancelled. The poll timeout of 0 keeps this from ever blocking.
        if (wl_display_prepare_read(Display) == 0) {
            pollfd p{wl_display_get_fd(Display), POLLIN, 0};
            if (::poll(&p, 1, 0) > 0) {
                if (wl_display_read_events(Display) < 0) Lost = true;
            } else {
                wl_display_cancel_read(Display);
            }
        }
        if (wl_display_dispatch_pending(Display) < 0) Lost = true;
        // EAGAIN means the socket buffer is full; the rest goes out at a later flush and does not
        // mean the connection is lost.
        if (wl_display_flush(Display) < 0 && errno != EAGAIN) Lost = true;
        if (wl_display_get_error(Display) != 0) Lost = true;
    }

    // Handles events until `done` holds, the connection fails or `limit` passes.
    template <class TDone> bool DispatchUntil(TDone done, std::chrono::milliseconds limit) {
        // The result says whether `done` held in the end. Each wait is at most 100 ms, so the
        // deadline is checked often: a 10-second limit means about 100 waits at most.
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done() && !Lost) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            // Requests are flushed before waiting, so the compositor has them and can answer.
            wl_display_flush(Display);
            pollfd p{wl_display_get_fd(Display), POLLIN, 0};
            ::poll(&p, 1, int(std::min<long long>(left.count(), 100)));
            Dispatch();
        }
        return done();
    }

    // Surface-local coordinates are in logical units. Multiplying by the output's scale and adding
    // its place gives picture pixels, truncated toward zero. For example, scale 2, Place.Left 1920
    // and sx 100.5 give 1920 + 201 = 2121.
    void PointerAt(wl_fixed_t sx, wl_fixed_t sy) {
        if (!PointerOn || !Self->OnPointer) return;
        const double scale = PointerOn->Scale;
        Self->OnPointer(PointerOn->Place.Left + int(wl_fixed_to_double(sx) * scale),
                        PointerOn->Place.Top + int(wl_fixed_to_double(sy) * scale));
    }

    // A null cursor surface hides the pointer. This needs the serial from enter, so it can only
    // happen while the pointer is on one of our surfaces, and it runs again at each enter.
    void HidePointer() {
        if (Pointer && PointerOn && !PointerVisible)
            wl_pointer_set_cursor(Pointer, PointerSerial, nullptr, 0, 0);
    }

    void Bind(std::uint32_t name, std::string_view interface, std::uint32_t version);
    void LayOut();
    void MakeSurface(TScreen& s);
    void MakeBuffers(TScreen& s);
};

namespace {

// Listeners take a TScreen as user data unless they say otherwise.
const wl_output_listener OutputListener = {
    .geometry =
        [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
           const char*, const char*, std::int32_t transform) {
            auto* s = static_cast<TScreen*>(data);
            // When an xdg-output object is bound, its logical position takes precedence, and
            // geometry contributes only the transform.
            if (!s->Logical) {
                s->X = x;
                s->Y = y;
            }
            // The odd wl_output transforms, 1, 3, 5 and 7, are the quarter turns, plain or
            // flipped.
            s->Turned = transform % 2 == 1; // 90 and 270 degrees, flipped or not
        },
    .mode =
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t) {
            auto* s = static_cast<TScreen*>(data);
            // Of all the modes listed, only the current one is recorded.
            if (flags & WL_OUTPUT_MODE_CURRENT) {
                s->ModeWidth = width;
                s->ModeHeight = height;
            }
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void* data, wl_output*,
                std::int32_t factor) { static_cast<TScreen*>(data)->Scale = std::clamp(factor, 1, 16); },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener LogicalListener = {
    .logical_position =
        [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
            auto* s = static_cast<TScreen*>(data);
            // This is the logical position, which LayOut multiplies by the output's scale.
            s->X = x;
            s->Y = y;
        },
    .logical_size = [](void*, zxdg_output_v1*, std::int32_t, std::int32_t) {},
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

// The keymap file descriptor is closed at once because keymaps are not used. Any key press calls
// OnKey; releases do nothing.
const wl_keyboard_listener KeyboardListener = {
    .keymap = [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { ::close(fd); },
    .enter = [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
    .key =
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
            auto* f = static_cast<TWaylandOutput::TState*>(data);
            if (state == WL_KEYBOARD_KEY_STATE_PRESSED && f->Self->OnKey) f->Self->OnKey();
        },
    .modifiers = [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t) {},
    .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

// Enter records the surface and serial, hides the pointer and reports where it is. Leave clears
// PointerOn, so later motion is not reported until the next enter.
const wl_pointer_listener PointerListener = {
    .enter =
        [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t sx, wl_fixed_t sy) {
            auto* f = static_cast<TWaylandOutput::TState*>(data);
            f->PointerOn = f->ScreenOf(surface);
            f->PointerSerial = serial;
            f->HidePointer();
            f->PointerAt(sx, sy);
        },
    .leave = [](void* data, wl_pointer*, std::uint32_t,
                wl_surface*) { static_cast<TWaylandOutput::TState*>(data)->PointerOn = nullptr; },
    .motion = [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t sx,
                 wl_fixed_t sy) { static_cast<TWaylandOutput::TState*>(data)->PointerAt(sx, sy); },
    // A click is no movement: it never ends the saver, as on X11.
    .button = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

const wl_seat_listener SeatListener = {
    // A keyboard or pointer plugged in later counts as much as one there from the start. One that
    // went away leaves its object inert: it is given back, and a new one asked for when one comes.
    .capabilities =
        [](void* data, wl_seat* seat, std::uint32_t caps) {
            auto* f = static_cast<TWaylandOutput::TState*>(data);
            // Each capability is compared with the object held, so a repeated event that changes
            // nothing does nothing.
            const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD,
                       pointer = caps & WL_SEAT_CAPABILITY_POINTER;
            if (keyboard && !f->Keyboard) {
                f->Keyboard = wl_seat_get_keyboard(seat);
                wl_keyboard_add_listener(f->Keyboard, &KeyboardListener, f);
            } else if (!keyboard && f->Keyboard) {
                wl_keyboard_release(f->Keyboard);
                f->Keyboard = nullptr;
            }
            if (pointer && !f->Pointer) {
                f->Pointer = wl_seat_get_pointer(seat);
                wl_pointer_add_listener(f->Pointer, &PointerListener, f);
            } else if (!pointer && f->Pointer) {
                wl_pointer_release(f->Pointer);
                f->Pointer = nullptr;
                f->PointerOn = nullptr;
            }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

// A ping has to be answered with pong on the same serial for as long as the saver runs.
const xdg_wm_base_listener WmBaseListener = {
    .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

// Removed globals are ignored; an output that goes away keeps its objects until the end.
const wl_registry_listener RegistryListener = {
    .global =
        [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
            static_cast<TWaylandOutput::TState*>(data)->Bind(name, interface, version);
        },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

// Binds at the lower of the version offered and the version wanted. For example, 6 offered and 4
// wanted binds version 4, so no request or event newer than what the code handles is used.
template <class T>
T* BindGlobal(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
              std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

} // namespace

// Only the first seat is taken, and every output gets a screen. For the remaining globals, a
// second announcement replaces the first binding.
void TWaylandOutput::TState::Bind(std::uint32_t name, std::string_view interface, std::uint32_t version) {
    if (interface == wl_compositor_interface.name) {
        // Stored at the same version used for binding; it decides whether set_buffer_scale
        // (version 3) and damage_buffer (version 4) can be used.
        CompositorVersion = std::min(version, 4u);
        Compositor = BindGlobal<wl_compositor>(Registry, name, wl_compositor_interface, version, 4);
    } else if (interface == wl_shm_interface.name) {
        Shm = BindGlobal<wl_shm>(Registry, name, wl_shm_interface, version, 1);
    } else if (interface == wl_seat_interface.name && !Seat) {
        Seat = BindGlobal<wl_seat>(Registry, name, wl_seat_interface, version, 5);
        wl_seat_add_listener(Seat, &SeatListener, this);
    } else if (interface == wl_output_interface.name) {
        auto screen = std::make_unique<TScreen>();
        screen->Name = name;
        screen->Output = BindGlobal<wl_output>(Registry, name, wl_output_interface, version, 3);
        wl_output_add_listener(screen->Output, &OutputListener, screen.get());
        Screens.push_back(std::move(screen));
    } else if (interface == zwlr_layer_shell_v1_interface.name) {
        LayerShell =
            BindGlobal<zwlr_layer_shell_v1>(Registry, name, zwlr_layer_shell_v1_interface, version, 1);
    } else if (interface == xdg_wm_base_interface.name) {
        WmBase = BindGlobal<xdg_wm_base>(Registry, name, xdg_wm_base_interface, version, 1);
        xdg_wm_base_add_listener(WmBase, &WmBaseListener, this);
    } else if (interface == zxdg_output_manager_v1_interface.name) {
        Layout =
            BindGlobal<zxdg_output_manager_v1>(Registry, name, zxdg_output_manager_v1_interface, version, 2);
    } else if (interface == zwlr_screencopy_manager_v1_interface.name) {
        ScreenCopy = BindGlobal<zwlr_screencopy_manager_v1>(Registry, name,
                                                            zwlr_screencopy_manager_v1_interface, version, 1);
    }
}

// Each output's rectangle in the picture: its place in the layout, in its own device pixels, the
// whole moved so that the top-left output corner is the picture's origin.
void TWaylandOutput::TState::LayOut() {
    // An output without a usable mode is left out, its objects given back so that no event finds it.
    std::erase_if(Screens, [](const auto& s) {
        // A usable mode has both sides from 1 to MaxSide.
        if (s->ModeWidth > 0 && s->ModeHeight > 0 && s->ModeWidth <= MaxSide && s->ModeHeight <= MaxSide)
            return false;
        if (s->Logical) zxdg_output_v1_destroy(s->Logical);
        wl_output_destroy(s->Output);
        return true;
    });
    if (Screens.empty()) return;
    // These start at MaxSide as a seed for the minimum.
    int left = MaxSide, top = MaxSide;
    for (auto& s : Screens) {
        const int width = s->Turned ? s->ModeHeight : s->ModeWidth;
        const int height = s->Turned ? s->ModeWidth : s->ModeHeight;
        // The logical position times the scale gives device pixels. For example, an output at x
        // 1280 with scale 2 gets Place.Left 2560, and a turned 1920×1080 mode gets width 1080 and
        // height 1920.
        s->Place = {std::clamp(s->X, -MaxSide, MaxSide) * s->Scale,
                    std::clamp(s->Y, -MaxSide, MaxSide) * s->Scale, width, height};
        left = std::min(left, s->Place.Left);
        top = std::min(top, s->Place.Top);
    }
    for (auto& s : Screens) {
        // Each output moves so the smallest corner lands on 0, but never so far that it would end
        // past MaxSide. For example, a 3840-wide output shifted to 14000 is held at 16384 − 3840 =
        // 12544.
        s->Place.Left = std::min(s->Place.Left - left, MaxSide - s->Place.Width);
        s->Place.Top = std::min(s->Place.Top - top, MaxSide - s->Place.Height);
        // The picture reaches the furthest right and bottom edges, so any gaps between outputs are
        // part of it.
        Width = std::max(Width, s->Place.Left + s->Place.Width);
        Height = std::max(Height, s->Place.Top + s->Place.Height);
    }
}

void TWaylandOutput::TState::MakeSurface(TScreen& s) {
    s.Surface = wl_compositor_create_surface(Compositor);
    // Tells the compositor the buffers are in device pixels, so each buffer pixel covers one
    // device pixel on a scaled output.
    if (s.Scale > 1 && CompositorVersion >= 3) wl_surface_set_buffer_scale(s.Surface, s.Scale);
    // The layer shell is preferred; without it, the saver uses a fullscreen xdg toplevel on this
    // output.
    if (LayerShell) {
        // Static listeners are shared by all screens, with the TScreen as user data; its address
        // stays stable because the list holds unique_ptrs.
        static const zwlr_layer_surface_v1_listener listener = {
            .configure =
                [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width,
                   std::uint32_t height) {
                    auto* screen = static_cast<TScreen*>(data);
                    screen->Serial = serial;
                    // A width or height of 0 leaves the choice to the client, and MakeBuffers then
                    // uses the mode size.
                    screen->ConfiguredWidth = int(std::min<std::uint32_t>(width, MaxSide));
                    screen->ConfiguredHeight = int(std::min<std::uint32_t>(height, MaxSide));
                    screen->Configured = screen->AckDue = true;
                },
            .closed = [](void* data, zwlr_layer_surface_v1*) { static_cast<TScreen*>(data)->Closed = true; },
        };
        s.Layer = zwlr_layer_shell_v1_get_layer_surface(LayerShell, s.Surface, s.Output,
                                                        ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "frolicade");
        zwlr_layer_surface_v1_add_listener(s.Layer, &listener, &s);
        // A size of 0 × 0 together with anchors on all four edges makes the compositor give the
        // output's size in the configure.
        zwlr_layer_surface_v1_set_size(s.Layer, 0, 0);
        zwlr_layer_surface_v1_set_anchor(
            s.Layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_exclusive_zone(s.Layer, -1); // over panels, not beside them
        // With keyboard interactivity 1, the surface receives keyboard focus for itself.
        zwlr_layer_surface_v1_set_keyboard_interactivity(s.Layer, 1);
    } else {
        static const xdg_surface_listener shellListener = {
            .configure =
                [](void* data, xdg_surface*, std::uint32_t serial) {
                    auto* screen = static_cast<TScreen*>(data);
                    screen->Serial = serial;
                    screen->Configured = screen->AckDue = true;
                },
        };
        static const xdg_toplevel_listener toplevelListener = {
            .configure =
                [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
                    auto* screen = static_cast<TScreen*>(data);
                    // Zero means the compositor leaves the size to the client.
                    screen->ConfiguredWidth = std::clamp(width, 0, MaxSide);
                    screen->ConfiguredHeight = std::clamp(height, 0, MaxSide);
                },
            // Closing the saver's window is the user's wish to end it, as when an X11 window goes.
            .close = [](void* data, xdg_toplevel*) { static_cast<TScreen*>(data)->Closed = true; },
            .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
            .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
        };
        s.Shell = xdg_wm_base_get_xdg_surface(WmBase, s.Surface);
        xdg_surface_add_listener(s.Shell, &shellListener, &s);
        s.Toplevel = xdg_surface_get_toplevel(s.Shell);
        xdg_toplevel_add_listener(s.Toplevel, &toplevelListener, &s);
        xdg_toplevel_set_title(s.Toplevel, TfrmScreenSave::Caption);
        xdg_toplevel_set_app_id(s.Toplevel, "frolicade");
        xdg_toplevel_set_fullscreen(s.Toplevel, s.Output);
    }
    // This first commit carries no buffer and asks for the first configure; a buffer may be
    // attached only after that configure is acknowledged.
    wl_surface_commit(s.Surface);
}

// Buffers of the configured size, in device pixels, each to be drawn whole the first time.
void TWaylandOutput::TState::MakeBuffers(TScreen& s) {
    // The configured size in surface units times the scale gives the buffer size. For example,
    // 1280×720 at scale 2 gives 2560×1440. A zero side falls back to the mode's size held in
    // Place.
    const int width = s.ConfiguredWidth > 0 ? std::min(s.ConfiguredWidth * s.Scale, MaxSide) : s.Place.Width;
    const int height =
        s.ConfiguredHeight > 0 ? std::min(s.ConfiguredHeight * s.Scale, MaxSide) : s.Place.Height;
    // Only the first buffer is checked. When its size is unchanged, both buffers are kept along
    // with their stale lists.
    if (s.Buffers[0] && s.Buffers[0]->Width == width && s.Buffers[0]->Height == height) return;
    for (auto& b : s.Buffers) {
        // The stride is exactly width × 4, with no padding.
        b = TShmBuffer::Make(Shm, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
        // A buffer that could not be made stays null; if both are null, Show skips the screen.
        if (b) b->Stale = {{0, 0, width, height}};
    }
}

// If the constructor throws, F is destroyed like any finished member, and its destructor gives
// back whatever was made.
TWaylandOutput::TWaylandOutput() : F(std::make_unique<TState>()) {
    F->Self = this;
    F->Display = wl_display_connect(nullptr);
    if (!F->Display) throw std::runtime_error("cannot connect to the Wayland compositor");
    F->Registry = wl_display_get_registry(F->Display);
    wl_registry_add_listener(F->Registry, &RegistryListener, F.get());
    // The first roundtrip delivers the globals, and Bind runs inside it.
    wl_display_roundtrip(F->Display); // the globals
    // xdg-output objects can be requested only now that the outputs are known. The second
    // roundtrip then brings output geometry, modes, scales, logical positions and seat
    // capabilities.
    if (F->Layout)
        for (auto& s : F->Screens) {
            s->Logical = zxdg_output_manager_v1_get_xdg_output(F->Layout, s->Output);
            zxdg_output_v1_add_listener(s->Logical, &LogicalListener, s.get());
        }
    wl_display_roundtrip(F->Display); // the outputs, the seat
    // A compositor, shared memory, and one of the two shells are all required.
    if (!F->Compositor || !F->Shm || !(F->LayerShell || F->WmBase))
        throw std::runtime_error("the Wayland compositor offers no way to show the saver");
    // LayOut runs before the emptiness check because it drops outputs that have no usable mode.
    F->LayOut();
    if (F->Screens.empty()) throw std::runtime_error("the Wayland compositor has no output");
    // From here on, events are read when Qt's event loop sees the socket become readable.
    F->Notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(F->Display), QSocketNotifier::Read);
    QObject::connect(F->Notifier.get(), &QSocketNotifier::activated, [this] { F->Dispatch(); });
}

TWaylandOutput::~TWaylandOutput() = default;

// Returns false when WAYLAND_DISPLAY is unset or empty, or when Qt is told to use xcb. Otherwise
// it tries a connection and drops it at once.
bool TWaylandOutput::SessionAnswers() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!wayland || !*wayland || (platform && std::string_view(platform).starts_with("xcb"))) return false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    wl_display_disconnect(display);
    return true;
}

void TWaylandOutput::Map() {
    for (auto& s : F->Screens) F->MakeSurface(*s);
    // Waits up to 10 seconds for every screen's first configure, and the result is ignored. A
    // screen configured later is still picked up, because Show checks Configured on every call.
    F->DispatchUntil(
        [this] {
            return std::all_of(F->Screens.begin(), F->Screens.end(),
                               [](const auto& s) { return s->Configured; });
        },
        std::chrono::seconds(10));
}

// True only with the layer shell; the xdg fallback is an ordinary fullscreen window.
bool TWaylandOutput::AbovePanels() const {
    return F->LayerShell != nullptr;
}

void TWaylandOutput::SetPointerVisible(bool visible) {
    // Only hiding is ever asked while the saver runs; the pointer comes back when it leaves.
    F->PointerVisible = visible;
    F->HidePointer();
}

int TWaylandOutput::Width() const {
    return F->Width;
}
int TWaylandOutput::Height() const {
    return F->Height;
}

// Dispatches first so that closes already sent are seen. Returns false when the connection is
// lost, when every screen is closed, or when any xdg toplevel is closed; closed layer surfaces end
// it only when all of them are closed.
bool TWaylandOutput::Alive() {
    F->Dispatch();
    if (F->Lost) return false;
    return std::any_of(F->Screens.begin(), F->Screens.end(), [](const auto& s) { return !s->Closed; }) &&
           std::none_of(F->Screens.begin(), F->Screens.end(),
                        [](const auto& s) { return s->Toplevel && s->Closed; });
}

void TWaylandOutput::Show(const TFrameBuffer& image, const std::vector<TRect>& changed,
                          const std::vector<TOverlay>& overlays) {
    // What is drawn again: what changed, where the overlays lie now and where they lay last time.
    std::vector<TRect> damage = changed;
    // Where the overlays lie in this frame, in picture pixels.
    std::vector<TRect> overlaid;
    for (const TOverlay& o : overlays)
        overlaid.push_back({o.Left, o.Top, o.Image->Width(), o.Image->Height()});
    damage.insert(damage.end(), overlaid.begin(), overlaid.end());
    damage.insert(damage.end(), F->OverlaysShown.begin(), F->OverlaysShown.end());
    // Kept so the next frame can redraw what these overlays cover now.
    F->OverlaysShown = overlaid;
    const TRect picture{0, 0, image.Width(), image.Height()};

    for (auto& s : F->Screens) {
        // Until its first configure, a screen gets nothing and its buffers gather no damage.
        if (!s->Configured || s->Closed) continue;
        // The configure is acknowledged before anything is attached, and the buffers are remade if
        // the configured size changed.
        if (s->AckDue) {
            if (s->Layer) zwlr_layer_surface_v1_ack_configure(s->Layer, s->Serial);
            if (s->Shell) xdg_surface_ack_configure(s->Shell, s->Serial);
            s->AckDue = false;
            F->MakeBuffers(*s);
        }
        // Damage is clipped to this output and to the picture, turned into output-local
        // coordinates, and added to both buffers, since each must catch up before it is shown
        // again. For example, with Place.Left 1920, {2000,10,50,50} becomes {80,10,50,50}.
        for (const TRect& r : damage) {
            const TRect on = Intersect(Intersect(r, s->Place), picture);
            if (on.IsEmpty()) continue;
            for (auto& b : s->Buffers)
                if (b)
                    b->Stale.push_back({on.Left - s->Place.Left, on.Top - s->Place.Top, on.Width, on.Height});
        }
        TShmBuffer* buffer = nullptr;
        // The last free buffer is taken, so index 1 is used when both are free.
        for (auto& b : s->Buffers)
            if (b && !b->Busy) buffer = b.get();
        if (!buffer) continue; // the compositor holds both: drawn with the next frame
        const TRect whole{0, 0, buffer->Width, buffer->Height};
        // Beyond that limit the buffer is simply drawn whole.
        if (buffer->Stale.size() > MaxStale) buffer->Stale = {whole};
        for (const TRect& stale : buffer->Stale) {
            // The part of the picture behind this output; beyond the picture the buffer stays black.
            const TRect r =
                Intersect(Intersect(stale, whole), {picture.Left - s->Place.Left, picture.Top - s->Place.Top,
                                                    picture.Width, picture.Height});
            for (int y = r.Top; y < r.Top + r.Height; ++y)
                std::memcpy(buffer->Row(y) + r.Left, image.Row(s->Place.Top + y) + s->Place.Left + r.Left,
                            std::size_t(r.Width) * 4);
        }
        // Overlays are copied over the picture on every frame, opaque and without blending,
        // clipped to the buffer. Overlay row y + Place.Top − o.Top lands on buffer row y.
        for (const TOverlay& o : overlays) {
            const TRect at = Intersect(
                {o.Left - s->Place.Left, o.Top - s->Place.Top, o.Image->Width(), o.Image->Height()}, whole);
            for (int y = at.Top; y < at.Top + at.Height; ++y)
                std::memcpy(buffer->Row(y) + at.Left,
                            o.Image->Row(y + s->Place.Top - o.Top) + (at.Left + s->Place.Left - o.Left),
                            std::size_t(at.Width) * 4);
        }
        wl_surface_attach(s->Surface, buffer->Buffer, 0, 0);
        // damage_buffer takes buffer pixels, rectangle by rectangle. Before version 4, the whole
        // surface is damaged instead.
        if (F->CompositorVersion >= 4) {
            for (const TRect& r : buffer->Stale)
                wl_surface_damage_buffer(s->Surface, r.Left, r.Top, r.Width, r.Height);
        } else {
            wl_surface_damage(s->Surface, 0, 0, buffer->Width, buffer->Height);
        }
        wl_surface_commit(s->Surface);
        // The buffer stays busy until the compositor releases it. It now matches the picture, so
        // nothing in it is stale.
        buffer->Busy = true;
        buffer->Stale.clear();
    }
    wl_display_flush(F->Display);
}

// Returns nullopt without screencopy, or when any output's capture fails or is not ready within 5
// seconds. Otherwise every output is copied to its Place in a picture the size of the layout.
std::optional<TFrameBuffer> TWaylandOutput::GrabDesktop() {
    if (!F->ScreenCopy) return std::nullopt;
    struct TCapture {
        TWaylandOutput::TState* Owner = nullptr;
        TScreen* Screen = nullptr;
        zwlr_screencopy_frame_v1* Frame = nullptr;
        std::unique_ptr<TShmBuffer> Buffer;
        std::uint32_t Format = 0;
        bool Inverted = false;
        bool Done = false;
        bool Ready = false;
    };
    static const zwlr_screencopy_frame_v1_listener listener = {
        .buffer =
            [](void* data, zwlr_screencopy_frame_v1* frame, std::uint32_t format, std::uint32_t width,
               std::uint32_t height, std::uint32_t stride) {
                auto* c = static_cast<TCapture*>(data);
                // Only these 32-bit formats are accepted. Any other format, or a size beyond the
                // limits, ends that capture without Ready, so the whole grab returns nullopt.
                const bool known = format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 ||
                                   format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
                if (known && width <= MaxSide && height <= MaxSide && stride <= MaxSide * 4 + 256)
                    c->Buffer = TShmBuffer::Make(c->Owner->Shm, int(width), int(height), int(stride), format);
                if (!c->Buffer) {
                    c->Done = true;
                    return;
                }
                c->Format = format;
                // Asks for the output to be copied into our buffer; ready follows once the copy is
                // filled.
                zwlr_screencopy_frame_v1_copy(frame, c->Buffer->Buffer);
            },
        .flags =
            [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
                // With Y_INVERT the rows come bottom-up, and the copy below reads them from the
                // end.
                static_cast<TCapture*>(data)->Inverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
            },
        .ready =
            [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
                auto* c = static_cast<TCapture*>(data);
                c->Done = c->Ready = true;
            },
        .failed = [](void* data, zwlr_screencopy_frame_v1*) { static_cast<TCapture*>(data)->Done = true; },
        .damage = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
                     std::uint32_t) {},
        .linux_dmabuf = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
        .buffer_done = [](void*, zwlr_screencopy_frame_v1*) {},
    };
    std::vector<std::unique_ptr<TCapture>> captures;
    for (auto& s : F->Screens) {
        auto c = std::make_unique<TCapture>();
        c->Owner = F.get();
        c->Screen = s.get();
        // The 0 leaves the pointer out of the capture.
        c->Frame = zwlr_screencopy_manager_v1_capture_output(F->ScreenCopy, 0, s->Output);
        zwlr_screencopy_frame_v1_add_listener(c->Frame, &listener, c.get());
        captures.push_back(std::move(c));
    }
    F->DispatchUntil(
        [&] { return std::all_of(captures.begin(), captures.end(), [](const auto& c) { return c->Done; }); },
        std::chrono::seconds(5));
    std::optional<TFrameBuffer> picture;
    if (std::all_of(captures.begin(), captures.end(), [](const auto& c) { return c->Ready; })) {
        // Only captures that were all Ready get this far, so every Buffer is set.
        picture.emplace(F->Width, F->Height);
        for (auto& c : captures) {
            TShmBuffer& b = *c->Buffer;
            // The BGR formats have red and blue swapped. For example, p = 0x00112233 becomes
            // 0x00332211, and after alpha is forced to 0xFF the pixel is 0xFF332211.
            const bool swap = c->Format == WL_SHM_FORMAT_XBGR8888 || c->Format == WL_SHM_FORMAT_ABGR8888;
            // A capture whose size differs from the mode is cropped to the smaller of the two and
            // never written past its Place.
            const int width = std::min(b.Width, c->Screen->Place.Width);
            const int height = std::min(b.Height, c->Screen->Place.Height);
            for (int y = 0; y < height; ++y) {
                const std::uint32_t* from = b.Row(c->Inverted ? b.Height - 1 - y : y);
                std::uint32_t* to = picture->Row(c->Screen->Place.Top + y) + c->Screen->Place.Left;
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t p = from[x];
                    to[x] = 0xFF000000u | (swap ? (p & 0xFFu) << 16 | (p & 0xFF00u) | (p >> 16 & 0xFFu) : p);
                }
            }
        }
    }
    // Frames are destroyed whether or not the grab succeeded; their buffers go with `captures`.
    for (auto& c : captures) zwlr_screencopy_frame_v1_destroy(c->Frame);
    return picture;
}

} // namespace saver::app
