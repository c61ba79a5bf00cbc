// Shaped paragraphs: fallback faces, FriBidi's levels, HarfBuzz's glyphs and libunibreak's breaks.
#include "ShapedParagraph.h"

#include "Utf8.h"

#include <algorithm>
#include <mutex>

namespace platform {
namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kEmojiPresentation = 0xFE0F;

// Characters that belong to the cluster before them and are drawn from its face: marks, joiners,
// variation selectors, skin tones and tags.
bool JoinsPrevious(const TShapingLibraries& hb, hb_unicode_funcs_t* funcs, char32_t c) {
    if (c == 0x200C || c == kZeroWidthJoiner || (c >= 0xFE00 && c <= 0xFE0F) ||
        (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F))
        return true;
    switch (hb.hb_unicode_general_category(funcs, c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        return true;
    default:
        return false;
    }
}

// Pictographs that are shown as emoji unless asked otherwise.
bool EmojiByDefault(char32_t c) {
    return c >= 0x1F000 && c <= 0x1FAFF;
}

bool ScriptOfItsOwn(hb_script_t script) {
    return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN;
}

} // namespace

TShapedParagraph::TShapedParagraph(const TShapingLibraries& libraries, TFreeTypeFace& primary,
                                   std::string_view text, FriBidiParType& direction) {
    FText.reserve(text.size());
    FOffsets.reserve(text.size() + 1);
    hb_unicode_funcs_t* funcs = libraries.hb_unicode_funcs_get_default();
    std::size_t joined = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t offset = i;
        const char32_t c = NextCodePoint(text, i);
        if (!FText.empty() && JoinsPrevious(libraries, funcs, c)) {
            if (++joined > kMaxJoined) continue;
        } else {
            joined = 0;
        }
        FOffsets.push_back(offset);
        FText += c;
    }
    FOffsets.push_back(text.size());
    const std::size_t n = FText.size();
    const auto* codes = reinterpret_cast<const FriBidiChar*>(FText.data());

    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n, 0);
    libraries.fribidi_get_bidi_types(codes, FriBidiStrIndex(n), types.data());
    libraries.fribidi_get_bracket_types(codes, FriBidiStrIndex(n), types.data(), brackets.data());
    if (libraries.fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(n),
                                                      &direction, levels.data()) == 0)
        std::fill(levels.begin(), levels.end(), FriBidiLevel(0));

    Itemize(libraries, primary, levels);
    Shape(libraries);

    // libunibreak 1.1 aborts on regional indicators (the halves of flags) next to other
    // characters; they are given to it as another pictograph, which breaks alike.
    std::u32string breakable = FText;
    std::replace_if(
        breakable.begin(), breakable.end(), [](char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; },
        U'\U0001F300');
    FBreaks.assign(n, LINEBREAK_NOBREAK);
    libraries.set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(breakable.data()), n, nullptr,
                                   FBreaks.data());
}

void TShapedParagraph::Itemize(const TShapingLibraries& hb, TFreeTypeFace& primary,
                               const std::vector<FriBidiLevel>& levels) {
    const std::size_t n = FText.size();
    hb_unicode_funcs_t* funcs = hb.hb_unicode_funcs_get_default();
    std::vector<TFreeTypeFace*> faces(n, &primary);
    std::vector<hb_script_t> scripts(n, HB_SCRIPT_COMMON);
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = FText[i];
        scripts[i] = hb.hb_unicode_script(funcs, c);
        if (i > 0 && JoinsPrevious(hb, funcs, c)) {
            faces[i] = faces[i - 1];
            continue;
        }
        const bool covered = primary.GlyphIndex(c) != 0;
        const bool emoji = EmojiByDefault(c) || (i + 1 < n && FText[i + 1] == kEmojiPresentation);
        if (emoji) {
            // An emoji is drawn in colour where a colour face has it, even when the chosen face
            // has a plain one.
            TFreeTypeFace* fallback = primary.FallbackFor(c, true);
            if (fallback && (fallback->Colour() || !covered)) faces[i] = fallback;
        } else if (!covered) {
            // Punctuation between characters of a fallback face comes from that face too, if it
            // has it, so that a run is not torn apart.
            if (i > 0 && faces[i - 1] != &primary && faces[i - 1]->GlyphIndex(c) != 0)
                faces[i] = faces[i - 1];
            else if (TFreeTypeFace* fallback = primary.FallbackFor(c, false))
                faces[i] = fallback;
        }
    }
    // Common characters (blanks, digits, punctuation) and marks take the script around them.
    hb_script_t last = HB_SCRIPT_COMMON;
    for (std::size_t i = 0; i < n; ++i) {
        if (ScriptOfItsOwn(scripts[i]))
            last = scripts[i];
        else
            scripts[i] = last;
    }
    last = HB_SCRIPT_COMMON;
    for (std::size_t i = n; i-- > 0;) {
        if (ScriptOfItsOwn(scripts[i]))
            last = scripts[i];
        else
            scripts[i] = last;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (FRuns.empty() || FRuns.back().Face != faces[i] || FRuns.back().Level != levels[i] ||
            FRuns.back().Script != scripts[i])
            FRuns.push_back({faces[i], levels[i], scripts[i], i, i, {}});
        FRuns.back().End = i + 1;
    }
}

void TShapedParagraph::Shape(const TShapingLibraries& hb) {
    const std::size_t n = FText.size();
    std::vector<std::int64_t> advances(n, 0);
    FClusterStart.assign(n, false);
    hb_buffer_t* buffer = hb.hb_buffer_create();
    const hb_language_t language = hb.hb_language_get_default();
    std::lock_guard lock(FontLock());
    for (TRun& run : FRuns) {
        hb.hb_buffer_clear_contents(buffer);
        // The whole paragraph is the context, so that letters join across the runs' edges.
        hb.hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(FText.data()), int(n),
                               unsigned(run.Begin), int(run.End - run.Begin));
        hb.hb_buffer_set_direction(buffer, run.Level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb.hb_buffer_set_script(buffer, run.Script);
        hb.hb_buffer_set_language(buffer, language);
        hb.hb_shape(run.Face->ShapingFont(hb), buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb.hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb.hb_buffer_get_glyph_positions(buffer, &count);
        run.Glyphs.reserve(count);
        for (unsigned g = 0; g < count; ++g) {
            const std::size_t cluster = std::min<std::size_t>(infos[g].cluster, n - 1);
            run.Glyphs.push_back({infos[g].codepoint, cluster, positions[g].x_advance, positions[g].x_offset,
                                  positions[g].y_offset});
            advances[cluster] += positions[g].x_advance;
            FClusterStart[cluster] = true;
        }
    }
    hb.hb_buffer_destroy(buffer);
    FPrefix.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) FPrefix[i + 1] = FPrefix[i] + advances[i];
}

bool TShapedParagraph::BreakInsideWord(std::size_t i) const {
    // Never inside a cluster of glyphs, nor after a joiner that makes one emoji of several.
    return (FBreaks[i - 1] == LINEBREAK_ALLOWBREAK || FBreaks[i - 1] == LINEBREAK_MUSTBREAK) &&
           FClusterStart[i] && FText[i - 1] != kZeroWidthJoiner;
}

std::vector<TShapedLineRange> TShapedParagraph::BreakLines(int width, bool wordBreak) const {
    const std::size_t n = FText.size();
    const auto inkedEnd = [&](std::size_t begin, std::size_t end) {
        while (end > begin && Blank(end - 1)) --end;
        return end;
    };
    std::vector<TShapedLineRange> lines;
    if (!wordBreak) {
        const std::size_t end = inkedEnd(0, n);
        return {{0, end, Pixels(0, end)}};
    }
    // Greedy, as the plain layout breaks: a piece is the blanks before a word and the word; a
    // line takes pieces while they fit, and a piece that fits no line stands alone.
    std::size_t lineStart = 0, lineEnd = 0, pos = 0;
    while (pos < n) {
        std::size_t word = pos;
        while (word < n && Blank(word)) ++word;
        if (word == n) break;
        std::size_t end = word + 1;
        while (end < n && !Blank(end) && !BreakInsideWord(end)) ++end;
        if (lineEnd > lineStart && Pixels(lineStart, end) > width) {
            lines.push_back({lineStart, lineEnd, Pixels(lineStart, lineEnd)});
            // The blanks at a break are dropped.
            lineStart = lineEnd = pos = word;
            continue;
        }
        lineEnd = pos = end;
    }
    if (lineEnd > lineStart || lines.empty())
        lines.push_back({lineStart, lineEnd, Pixels(lineStart, lineEnd)});
    return lines;
}

std::vector<TShapedGlyph> TShapedParagraph::VisualGlyphs(std::size_t begin, std::size_t end) const {
    struct TPiece {
        const TRun* Run;
        int Level;
    };
    std::vector<TPiece> pieces;
    for (const TRun& run : FRuns)
        if (run.End > begin && run.Begin < end) pieces.push_back({&run, run.Level});
    // Rule L2 of the bidirectional algorithm: from the highest level down to the lowest odd one,
    // every sequence of pieces at that level or higher is reversed.
    int highest = 0, lowestOdd = 255;
    for (const TPiece& piece : pieces) {
        highest = std::max(highest, piece.Level);
        if (piece.Level % 2) lowestOdd = std::min(lowestOdd, piece.Level);
    }
    for (int level = highest; level >= lowestOdd; --level)
        for (auto it = pieces.begin(); it != pieces.end();) {
            if (it->Level < level) {
                ++it;
                continue;
            }
            auto last = it;
            while (last != pieces.end() && last->Level >= level) ++last;
            std::reverse(it, last);
            it = last;
        }
    std::vector<TShapedGlyph> glyphs;
    int pen = 0;
    for (const TPiece& piece : pieces)
        for (const TRunGlyph& g : piece.Run->Glyphs) {
            if (g.Cluster < begin || g.Cluster >= end) continue;
            glyphs.push_back(
                {piece.Run->Face, g.Glyph, pen + g.XOffset, g.YOffset, g.XAdvance, g.Cluster - begin});
            pen += g.XAdvance;
        }
    return glyphs;
}

} // namespace platform
