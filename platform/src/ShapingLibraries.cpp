// Loading the shaping module: linking HarfBuzz, FriBidi, libunibreak and ICU into the programs
// would make every start load them (HarfBuzz brings GLib), though most texts never need them.
#include "ShapingLibraries.h"

#include "platform/ProgramModule.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace platform {
namespace {

struct TLoaded {
    const TShapingLibraries* Libraries = nullptr;
    std::string Reason;
};

const TLoaded& Loaded() {
    // The module stays loaded for the rest of the process: faces keep their shaping fonts.
    static const TLoaded loaded = [] {
        TLoaded result;
        try {
            const auto entry = reinterpret_cast<TShapingModuleEntry>(
                ProgramModuleSymbol(kShapingModuleFile, kShapingModuleSymbol));
            result.Libraries = entry();
        } catch (const std::runtime_error& error) {
            result.Reason = error.what();
        }
        return result;
    }();
    return loaded;
}

} // namespace

const TShapingLibraries* ShapingLibraries() {
    static const TShapingLibraries* libraries = [] {
        const TLoaded& loaded = Loaded();
        if (!loaded.Libraries)
            std::fprintf(stderr, "%s: complex scripts cannot be shaped and are drawn plainly: %s\n",
                         program_invocation_short_name, loaded.Reason.c_str());
        return loaded.Libraries;
    }();
    return libraries;
}

const std::string& ShapingUnavailableReason() {
    return Loaded().Reason;
}

} // namespace platform
