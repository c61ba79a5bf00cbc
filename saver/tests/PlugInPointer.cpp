// Plugs a pointer into a wlroots compositor that has none (a headless one) and keeps it plugged in
// until it is ended, so that clients are offered a pointer and the compositor's own cursor commands
// move it over them. The file named on the command line is made once the pointer is in. Exits 1
// when the compositor makes no virtual pointers.
#include "wlr-virtual-pointer-unstable-v1-client.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <wayland-client.h>

namespace {

struct TGlobals {
    wl_seat* Seat = nullptr;
    zwlr_virtual_pointer_manager_v1* Manager = nullptr;
};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* globals = static_cast<TGlobals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->Seat)
        globals->Seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        globals->Manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

} // namespace

int main(int argc, char** argv) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fputs("no Wayland compositor\n", stderr);
        return 1;
    }
    TGlobals globals;
    const wl_registry_listener listener = {Global, GlobalRemove};
    wl_registry_add_listener(wl_display_get_registry(display), &listener, &globals);
    wl_display_roundtrip(display);
    if (!globals.Manager) {
        std::fputs("the compositor makes no virtual pointers\n", stderr);
        return 1;
    }
    zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.Manager, globals.Seat);
    wl_display_roundtrip(display);
    if (argc > 1) std::ofstream{argv[1]};
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
