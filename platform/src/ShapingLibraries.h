// The shaping, bidirectional, line-breaking and word-breaking libraries, reached through the
// shaping module beside the program, which links them. It is loaded on the first text that needs
// it: plain text never pays for loading them, and without it such text is drawn unshaped.
#pragma once

#include <fribidi.h>
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>
#include <linebreak.h>
#include <string>
#include <unicode/ubrk.h>

namespace platform {

#define ZX_SHAPING_FUNCTIONS(X)                                                                              \
    X(hb_buffer_create)                                                                                      \
    X(hb_buffer_destroy)                                                                                     \
    X(hb_buffer_clear_contents)                                                                              \
    X(hb_buffer_add_utf32)                                                                                   \
    X(hb_buffer_set_direction)                                                                               \
    X(hb_buffer_set_script)                                                                                  \
    X(hb_buffer_set_language)                                                                                \
    X(hb_buffer_get_glyph_infos)                                                                             \
    X(hb_buffer_get_glyph_positions)                                                                         \
    X(hb_language_get_default)                                                                               \
    X(hb_shape)                                                                                              \
    X(hb_ft_face_create_referenced)                                                                          \
    X(hb_face_destroy)                                                                                       \
    X(hb_font_create)                                                                                        \
    X(hb_font_destroy)                                                                                       \
    X(hb_font_set_scale)                                                                                     \
    X(hb_ot_font_set_funcs)                                                                                  \
    X(hb_unicode_funcs_get_default)                                                                          \
    X(hb_unicode_script)                                                                                     \
    X(hb_unicode_general_category)                                                                           \
    X(hb_unicode_compose)                                                                                    \
    X(fribidi_get_bidi_types)                                                                                \
    X(fribidi_get_bracket_types)                                                                             \
    X(fribidi_get_par_embedding_levels_ex)                                                                   \
    X(set_linebreaks_utf32)                                                                                  \
    X(ubrk_open)                                                                                             \
    X(ubrk_close)                                                                                            \
    X(ubrk_first)                                                                                            \
    X(ubrk_next)

struct TShapingLibraries {
#define ZX_SHAPING_POINTER(name) decltype(&::name) name = nullptr;
    ZX_SHAPING_FUNCTIONS(ZX_SHAPING_POINTER)
#undef ZX_SHAPING_POINTER
};

inline constexpr const char* kShapingModuleFile = "text_shaping.so";
inline constexpr const char* kShapingModuleSymbol = "ZxShapingLibraries";
// The module's entry: the libraries' functions, ready for use.
using TShapingModuleEntry = const TShapingLibraries* (*)();

// The libraries, or null when the module or a library it needs is not installed; loaded once per
// process. The first call that finds them missing says so on stderr.
const TShapingLibraries* ShapingLibraries();

// Why complex scripts cannot be shaped, or empty when they can. Says nothing on stderr.
const std::string& ShapingUnavailableReason();

} // namespace platform
