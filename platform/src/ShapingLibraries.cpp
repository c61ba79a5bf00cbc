// Loading HarfBuzz, FriBidi and libunibreak by hand: linking them would make every start of the
// programs load them (HarfBuzz brings GLib), though most texts never need them.
#include "ShapingLibraries.h"

#include <dlfcn.h>
#include <initializer_list>
#include <type_traits>

namespace platform {
namespace {

TShapingLibraries* Load() {
    static TShapingLibraries libraries;
    void* harfBuzz = dlopen("libharfbuzz.so.0", RTLD_NOW | RTLD_LOCAL);
    void* fribidi = dlopen("libfribidi.so.0", RTLD_NOW | RTLD_LOCAL);
    void* unibreak = dlopen("libunibreak.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!harfBuzz || !fribidi || !unibreak) return nullptr;
    bool complete = true;
    const auto find = [&](auto& pointer, const char* name) {
        void* symbol = nullptr;
        for (void* library : {harfBuzz, fribidi, unibreak})
            if (!symbol) symbol = dlsym(library, name);
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(symbol);
        complete = complete && symbol;
    };
#define ZX_SHAPING_FIND(name) find(libraries.name, #name);
    ZX_SHAPING_FUNCTIONS(ZX_SHAPING_FIND)
#undef ZX_SHAPING_FIND
    if (!complete) return nullptr;
    libraries.init_linebreak();
    // The libraries stay loaded for the rest of the process: faces keep their shaping fonts.
    return &libraries;
}

} // namespace

const TShapingLibraries* ShapingLibraries() {
    static const TShapingLibraries* libraries = Load();
    return libraries;
}

} // namespace platform
