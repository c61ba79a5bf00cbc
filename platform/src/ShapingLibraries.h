// The shaping, bidirectional and line-breaking libraries, loaded on the first text that needs them:
// plain text never pays for loading them, and without them such text is drawn unshaped.
#pragma once

#include <fribidi.h>
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>
#include <linebreak.h>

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
    X(fribidi_get_bidi_types)                                                                                \
    X(fribidi_get_bracket_types)                                                                             \
    X(fribidi_get_par_embedding_levels_ex)                                                                   \
    X(init_linebreak)                                                                                        \
    X(set_linebreaks_utf32)

struct TShapingLibraries {
#define ZX_SHAPING_POINTER(name) decltype(&::name) name = nullptr;
    ZX_SHAPING_FUNCTIONS(ZX_SHAPING_POINTER)
#undef ZX_SHAPING_POINTER
};

// The loaded libraries, or null when one of them is not installed. Loaded once per process.
const TShapingLibraries* ShapingLibraries();

} // namespace platform
