// The shaping module: links the shaping, bidirectional, line-breaking and word-breaking libraries
// and hands their functions to the program that loads it.
#include "ShapingLibraries.h"

extern "C" __attribute__((visibility("default"))) const platform::TShapingLibraries* ZxShapingLibraries() {
    static const platform::TShapingLibraries* libraries = [] {
        static platform::TShapingLibraries table;
#define ZX_SHAPING_TAKE(name) table.name = &::name;
        ZX_SHAPING_FUNCTIONS(ZX_SHAPING_TAKE)
#undef ZX_SHAPING_TAKE
        init_linebreak();
        return &table;
    }();
    return libraries;
}
