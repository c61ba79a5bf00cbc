// A paragraph that needs more than one face's characters side by side: its characters' faces
// (falling back where the chosen face lacks them), its bidirectional levels, its shaped glyphs,
// where its lines may break and the glyphs of each line in visual order.
#pragma once

#include "FreeTypeFace.h"
#include "ShapingLibraries.h"
#include "platform/TextLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A line of a shaped paragraph: code points [Begin, End), the blanks at its end left out, and
// its width in whole pixels.
struct TShapedLineRange {
    std::size_t Begin = 0;
    std::size_t End = 0;
    int Width = 0;
};

class TShapedParagraph {
public:
    // `text` holds no line breaks. `direction` is the paragraph's base direction, FRIBIDI_PAR_ON
    // to find it from the text; it is set to the direction found.
    TShapedParagraph(const TShapingLibraries& libraries, TFreeTypeFace& primary, std::string_view text,
                     FriBidiParType& direction);

    // A character keeps at most this many marks, joiners and selectors after it; more would only
    // pile up in one place, and shaping a long pile costs time out of all proportion. (Unicode's
    // stream-safe text allows 30 such characters in a row.)
    static constexpr std::size_t kMaxJoined = 30;

    // The code points of the paragraph, without the surplus joined characters, which are not shaped.
    std::size_t Size() const { return FText.size(); }
    std::u32string_view CodePoints(std::size_t begin, std::size_t end) const {
        return std::u32string_view(FText).substr(begin, end - begin);
    }
    // Where code point i starts in the text; ByteOffset(Size()) is the text's length.
    std::size_t ByteOffset(std::size_t i) const { return FOffsets[i]; }

    // The lines in a box `width` pixels wide: with `wordBreak` broken greedily at blanks (the
    // blanks at a break are dropped) and, inside runs without blanks, where Unicode's line
    // breaking rules and the dictionaries allow; without it, the whole paragraph. With
    // `breakWords` a word wider than the box is broken between its clusters at the edge.
    std::vector<TShapedLineRange> BreakLines(int width, bool wordBreak, bool breakWords) const;

    // The glyphs of code points [begin, end) in visual order, placed from the line's start.
    std::vector<TShapedGlyph> VisualGlyphs(std::size_t begin, std::size_t end) const;

    // The room a line of code points [begin, end) needs above and below its baseline: that of the
    // tallest of the faces it draws from, the chosen one included.
    struct TLineMetrics {
        int Ascent = 0;
        int Descent = 0;
    };
    TLineMetrics LineMetrics(std::size_t begin, std::size_t end) const;

private:
    struct TRunGlyph {
        unsigned Glyph = 0;
        std::size_t Cluster = 0;
        int XAdvance = 0, XOffset = 0, YOffset = 0;
    };
    struct TRun {
        TFreeTypeFace* Face = nullptr;
        int Level = 0;
        hb_script_t Script = HB_SCRIPT_COMMON;
        std::size_t Begin = 0, End = 0;
        std::vector<TRunGlyph> Glyphs; // in visual order, as HarfBuzz gives them
    };

    // Chooses the faces and runs; returns each code point's script, blanks and marks taking
    // the script around them.
    std::vector<hb_script_t> Itemize(const TShapingLibraries& libraries, TFreeTypeFace& primary,
                                     const std::vector<FriBidiLevel>& levels);
    // Lets lines break between the words of scripts written without blanks, found by ICU's
    // dictionaries.
    void BreakDictionaryWords(const TShapingLibraries& libraries, const std::vector<hb_script_t>& scripts);
    void Shape(const TShapingLibraries& libraries);
    bool Blank(std::size_t i) const { return FText[i] == U' '; }
    bool BreakInsideWord(std::size_t i) const;
    int Pixels(std::size_t begin, std::size_t end) const {
        return int((FPrefix[end] - FPrefix[begin] + 32) >> 6);
    }

    TFreeTypeFace* FPrimary = nullptr;
    std::u32string FText;
    std::vector<std::size_t> FOffsets;
    std::vector<TRun> FRuns;
    std::vector<std::int64_t> FPrefix; // advances of the code points before i, in 1/64 pixels
    std::vector<char> FBreaks;         // libunibreak's verdict after each code point
    std::vector<bool> FClusterStart;   // code point i begins a cluster of glyphs
};

} // namespace platform
