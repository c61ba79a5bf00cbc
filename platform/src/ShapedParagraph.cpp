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

// Scripts written without blanks between words, whose words only a dictionary finds.
bool WordsNeedADictionary(hb_script_t script) {
    return script == HB_SCRIPT_THAI || script == HB_SCRIPT_LAO || script == HB_SCRIPT_KHMER ||
           script == HB_SCRIPT_MYANMAR;
}

// Characters a face need not have to draw a cluster: shaping handles them itself.
bool DefaultIgnorable(char32_t c) {
    return c == 0x200C || c == kZeroWidthJoiner || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

// The letter that a letter and its marks make together, or 0 when Unicode has none.
char32_t Precomposed(const TShapingLibraries& hb, hb_unicode_funcs_t* funcs, std::u32string_view cluster) {
    hb_codepoint_t composed = cluster[0];
    for (char32_t mark : cluster.substr(1))
        if (!hb.hb_unicode_compose(funcs, composed, mark, &composed)) return 0;
    return composed;
}

// The face for a letter and its marks: the chosen one when it has the letter they make together
// (shaping composes them), else the chosen one, the face of the cluster before or the first
// fallback face that has every one of them. Null when none has them all.
TFreeTypeFace* FaceForCluster(const TShapingLibraries& hb, hb_unicode_funcs_t* funcs, TFreeTypeFace& primary,
                              TFreeTypeFace* previous, std::u32string_view cluster) {
    if (const char32_t composed = Precomposed(hb, funcs, cluster); composed && primary.GlyphIndex(composed))
        return &primary;
    std::u32string wanted;
    for (char32_t c : cluster)
        if (!DefaultIgnorable(c)) wanted += c;
    // A hostile cluster repeats the same few marks: each is asked for once.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    const auto hasAll = [&](TFreeTypeFace& face) {
        return std::all_of(wanted.begin(), wanted.end(), [&](char32_t c) { return face.GlyphIndex(c) != 0; });
    };
    if (hasAll(primary)) return &primary;
    if (previous && previous != &primary && hasAll(*previous)) return previous;
    return primary.FallbackForAll(wanted);
}

} // namespace

TShapedParagraph::TShapedParagraph(const TShapingLibraries& libraries, TFreeTypeFace& primary,
                                   std::string_view text, FriBidiParType& direction)
    : FPrimary(&primary) {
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

    std::vector<hb_script_t> scripts = Itemize(libraries, primary, levels);
    Shape(libraries);

    // libunibreak 1.1 aborts on regional indicators (the halves of flags) next to other
    // characters; they are given to it as another pictograph, which breaks alike. It also takes
    // U+FFFF for the end of the text and aborts when more follows: that non-character is given to
    // it as the replacement character, which breaks alike.
    std::u32string breakable = FText;
    for (char32_t& c : breakable)
        if (c >= 0x1F1E6 && c <= 0x1F1FF)
            c = U'\U0001F300';
        else if (c == 0xFFFF)
            c = U'\uFFFD';
    FBreaks.assign(n, LINEBREAK_NOBREAK);
    libraries.set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(breakable.data()), n, nullptr,
                                   FBreaks.data());
    BreakDictionaryWords(libraries, scripts);
    // Korean words are kept whole, as desktop text does: its lines break at blanks only.
    for (std::size_t i = 1; i < n; ++i)
        if (scripts[i - 1] == HB_SCRIPT_HANGUL && scripts[i] == HB_SCRIPT_HANGUL && !Blank(i - 1) &&
            !Blank(i))
            FBreaks[i - 1] = LINEBREAK_NOBREAK;
}

void TShapedParagraph::BreakDictionaryWords(const TShapingLibraries& libraries,
                                            const std::vector<hb_script_t>& scripts) {
    const std::size_t n = FText.size();
    if (std::none_of(scripts.begin(), scripts.end(), WordsNeedADictionary)) return;
    // ICU works in UTF-16; where each code point starts there.
    std::vector<UChar> utf16;
    std::vector<std::size_t> starts; // of code point i, and of the end
    utf16.reserve(n);
    for (char32_t c : FText) {
        starts.push_back(utf16.size());
        if (c >= 0x10000) {
            utf16.push_back(UChar(0xD800 + ((c - 0x10000) >> 10)));
            utf16.push_back(UChar(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            utf16.push_back(UChar(c));
        }
    }
    starts.push_back(utf16.size());
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* words =
        libraries.ubrk_open(UBRK_LINE, "", utf16.data(), std::int32_t(utf16.size()), &status);
    if (U_FAILURE(status)) {
        if (words) libraries.ubrk_close(words);
        return;
    }
    // Only between two letters of such a script is ICU's verdict taken; elsewhere the Unicode
    // rules have spoken already.
    std::size_t i = 0;
    for (std::int32_t at = libraries.ubrk_first(words); at != UBRK_DONE; at = libraries.ubrk_next(words)) {
        while (i < n && starts[i] < std::size_t(at)) ++i;
        if (i == 0 || i >= n || starts[i] != std::size_t(at)) continue;
        if (WordsNeedADictionary(scripts[i - 1]) && WordsNeedADictionary(scripts[i]))
            FBreaks[i - 1] = LINEBREAK_ALLOWBREAK;
    }
    libraries.ubrk_close(words);
}

std::vector<hb_script_t> TShapedParagraph::Itemize(const TShapingLibraries& hb, TFreeTypeFace& primary,
                                                   const std::vector<FriBidiLevel>& levels) {
    const std::size_t n = FText.size();
    hb_unicode_funcs_t* funcs = hb.hb_unicode_funcs_get_default();
    std::vector<TFreeTypeFace*> faces(n, &primary);
    std::vector<hb_script_t> scripts(n, HB_SCRIPT_COMMON);
    for (std::size_t i = 0; i < n; ++i) scripts[i] = hb.hb_unicode_script(funcs, FText[i]);
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = FText[i];
        if (i > 0 && JoinsPrevious(hb, funcs, c)) {
            faces[i] = faces[i - 1];
            continue;
        }
        std::size_t clusterEnd = i + 1;
        while (clusterEnd < n && JoinsPrevious(hb, funcs, FText[clusterEnd])) ++clusterEnd;
        if (clusterEnd > i + 1 && !EmojiByDefault(c) && FText[i + 1] != kEmojiPresentation) {
            // A letter with marks comes from one face that has them all, where there is one:
            // marks from another face than their letter are not placed on it.
            if (TFreeTypeFace* face = FaceForCluster(hb, funcs, primary, i > 0 ? faces[i - 1] : &primary,
                                                     std::u32string_view(FText).substr(i, clusterEnd - i))) {
                faces[i] = face;
                continue;
            }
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
    return scripts;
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

std::vector<TShapedLineRange> TShapedParagraph::BreakLines(int width, bool wordBreak, bool breakWords) const {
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
    // Where the word last broken at the edge ends: the rest of it is not searched again for each
    // of its lines, which took time by the square of its length.
    std::size_t brokenWordEnd = 0;
    while (pos < n) {
        std::size_t word = pos;
        while (word < n && Blank(word)) ++word;
        if (word == n) break;
        std::size_t end = word + 1;
        if (word < brokenWordEnd)
            end = brokenWordEnd;
        else
            while (end < n && !Blank(end) && !BreakInsideWord(end)) ++end;
        if (lineEnd > lineStart && Pixels(lineStart, end) > width) {
            lines.push_back({lineStart, lineEnd, Pixels(lineStart, lineEnd)});
            // The blanks at a break are dropped.
            lineStart = lineEnd = pos = word;
            continue;
        }
        if (breakWords && lineEnd == lineStart && Pixels(lineStart, end) > width) {
            // Broken between clusters where the next one would pass the edge, after one at least.
            std::size_t cut = word + 1;
            while (cut < end && !FClusterStart[cut]) ++cut;
            for (std::size_t next = cut; next < end;) {
                do ++next;
                while (next < end && !FClusterStart[next]);
                if (Pixels(lineStart, next) > width) break;
                cut = next;
            }
            if (cut < end) {
                lines.push_back({lineStart, cut, Pixels(lineStart, cut)});
                lineStart = lineEnd = pos = cut;
                brokenWordEnd = end;
                continue;
            }
        }
        lineEnd = pos = end;
    }
    if (lineEnd > lineStart || lines.empty())
        lines.push_back({lineStart, lineEnd, Pixels(lineStart, lineEnd)});
    return lines;
}

TShapedParagraph::TLineMetrics TShapedParagraph::LineMetrics(std::size_t begin, std::size_t end) const {
    TLineMetrics metrics{FPrimary->Ascent(), FPrimary->Descent()};
    const auto first =
        std::partition_point(FRuns.begin(), FRuns.end(), [&](const TRun& run) { return run.End <= begin; });
    for (auto run = first; run != FRuns.end() && run->Begin < end; ++run) {
        metrics.Ascent = std::max(metrics.Ascent, run->Face->Ascent());
        metrics.Descent = std::max(metrics.Descent, run->Face->Descent());
    }
    return metrics;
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
