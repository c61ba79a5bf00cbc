// Formatted text as the Windows DrawText function lays it out.
#include "platform/TextLayout.h"

#include "FreeTypeFace.h"
#include "ShapedParagraph.h"
#include "ShapingLibraries.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <optional>

namespace platform {
namespace {

std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) out += NextCodePoint(s, i);
    return out;
}

// A blank is the only place where a line breaks inside a paragraph. It is one byte in UTF-8, and
// no byte of a multi-byte sequence looks like it, so the text is searched bytewise.
constexpr char kBlank = ' ';

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == kBlank) text.remove_suffix(1);
    return text;
}

// The width of a run of text and its last character, for the kerning with what follows.
struct TRunWidth {
    int Width = 0;
    char32_t Last = 0;
};

// Decodes a run a few hundred characters at a time, so that even a word of megabytes is measured
// in little room. Once the width passes `enough` the rest is not measured: the width returned is
// then only known to be wider than that.
TRunWidth WidthOf(TFontFace& face, std::string_view run, int enough = INT_MAX) {
    constexpr std::size_t kChunk = 256;
    std::array<char32_t, kChunk> chunk;
    TRunWidth result;
    for (std::size_t i = 0; i < run.size() && result.Width <= enough;) {
        const bool first = i == 0;
        std::size_t n = 0;
        while (i < run.size() && n < kChunk) chunk[n++] = NextCodePoint(run, i);
        if (!first) result.Width += face.Kerning(result.Last, chunk[0]);
        result.Width += face.Width(std::u32string_view(chunk.data(), n));
        result.Last = chunk[n - 1];
    }
    return result;
}

// A laid-out line as a part of the text, its width without the blanks at its end, and its room
// above the baseline and in all; a shaped line also names its code points in the shaped paragraph.
struct TLineSpan {
    std::string_view Text;
    int Width = 0;
    int Ascent = 0, Height = 0;
    std::shared_ptr<const TShapedParagraph> Shaped;
    std::size_t Begin = 0, End = 0;
};

// Characters that the chosen face draws one by one as they are, when it has them: Latin, Greek
// and Cyrillic letters, and the common punctuation and symbols, without combining marks, joiners
// and direction marks.
bool IsPlainCodePoint(char32_t c) {
    return c <= 0x2FF || (c >= 0x370 && c <= 0x482) || (c >= 0x48A && c <= 0x52F) ||
           (c >= 0x1E00 && c <= 0x1FFF) || (c >= 0x2000 && c <= 0x200A) || (c >= 0x2010 && c <= 0x2027) ||
           (c >= 0x202F && c <= 0x205F) || (c >= 0x2070 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x2BFF) ||
           c == 0xFFFD;
}

// Whether any of the eight bytes of `word` equals `byte`.
bool HasByte(std::uint64_t word, unsigned char byte) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    const std::uint64_t v = word ^ (kOnes * byte);
    return ((v - kOnes) & ~v & kHighs) != 0;
}

// Whether the paragraph at text[pos] needs shaping: a character that `face` lacks or does not draw
// plainly. Plain ASCII is passed over eight bytes at a time.
bool NeedsShaping(TFreeTypeFace& face, std::string_view text, std::size_t pos) {
    if (face.Colour()) return pos < text.size() && !IsLineBreak(text[pos]);
    const bool ascii = face.CoversPrintableAscii();
    while (pos < text.size()) {
        if (ascii)
            for (std::uint64_t word; pos + 8 <= text.size(); pos += 8) {
                std::memcpy(&word, text.data() + pos, 8);
                if ((word & 0x8080808080808080) || HasByte(word, '\r') || HasByte(word, '\n')) break;
            }
        if (pos == text.size()) break;
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            if (IsLineBreak(char(b))) return false;
            // Control characters are drawn as they always were.
            if (!ascii && b >= 0x20 && b < 0x7F && face.GlyphIndex(b) == 0) return true;
            ++pos;
            continue;
        }
        const char32_t c = DecodeSequence(text, pos);
        if (!IsPlainCodePoint(c) || face.GlyphIndex(c) == 0) return true;
    }
    return false;
}

// Hands out the lines of a text one by one, decoding as it goes, so that a caller who needs only
// the first lines, or only their number, never holds the whole text decoded. CR LF, LF and CR end
// a paragraph; with DT_WORDBREAK a paragraph breaks greedily at blanks, the blanks at a break are
// dropped, and a word wider than the box stands alone.
class TLineBreaker {
public:
    TLineBreaker(TFontFace& face, std::string_view text, int width, unsigned flags)
        : FFace(face), FShapingFace(dynamic_cast<TFreeTypeFace*>(&face)), FText(text), FWidth(width),
          FWordBreak(flags & DT_WORDBREAK), FBreakWords(FWordBreak && (flags & DT_EDITCONTROL)) {
        FDone = text.empty();
        if (!FDone) StartParagraph(0);
    }

    std::optional<TLineSpan> Next() {
        while (!FDone) {
            if (auto line = NextInParagraph()) return line;
            NextParagraph();
        }
        return std::nullopt;
    }

private:
    // A shaped paragraph is shaped a window of this many bytes at a time, so that a long one needs
    // little room; a window's last line is shaped again with the next window.
    static constexpr std::size_t kWindowBytes = 8192;
    // Of a paragraph that needs shaping only this start is laid out: more than a picture can show
    // at any size that can be read, and shaping all of a long one would take seconds.
    static constexpr std::size_t kMaxShapedBytes = std::size_t(64) << 10;

    TFontFace& FFace;
    TFreeTypeFace* const FShapingFace; // null for a face that cannot be shaped
    const std::string_view FText;
    const int FWidth;
    const bool FWordBreak;
    const bool FBreakWords; // a word wider than the box is broken where it reaches the edge
    bool FDone = false;

    std::size_t FPos = 0;       // the next piece of the paragraph starts here
    std::size_t FLineStart = 0; // the line so far is FText[FLineStart, FLineEnd)
    std::size_t FLineEnd = 0;
    std::size_t FWordEnd = 0;   // where the word last measured ends
    int FLineWidth = 0;             // its width; it ends in a word, or at the paragraph's end
    char32_t FLastChar = 0;         // the character before FPos
    bool FParagraphHasLine = false; // a line of this paragraph has been handed out
    bool FParagraphClosed = false;  // the paragraph's last line has been handed out

    const TShapingLibraries* FShaping = nullptr; // set while the paragraph is shaped
    FriBidiParType FDirection = FRIBIDI_PAR_ON;  // the shaped paragraph's base direction
    std::shared_ptr<const TShapedParagraph> FWindow;
    std::size_t FWindowStart = 0;
    std::size_t FParagraphEnd = std::string_view::npos; // found with a shaped paragraph's first window
    std::size_t FParagraphBreak = 0;                    // where it ends in the text: beyond a cut
    std::deque<TShapedLineRange> FShapedLines;          // lines of the window not handed out yet

    // Whether the paragraph ends at `pos`: at a line break or at the text's end. A plain
    // paragraph's end is found as its pieces are read.
    bool ParagraphEndsAt(std::size_t pos) const { return pos == FText.size() || IsLineBreak(FText[pos]); }

    void StartParagraph(std::size_t start) {
        FPos = FLineStart = FLineEnd = start;
        FLineWidth = 0;
        FParagraphHasLine = FParagraphClosed = false;
        FShaping = FShapingFace && NeedsShaping(*FShapingFace, FText, start) ? ShapingLibraries() : nullptr;
        FDirection = FRIBIDI_PAR_ON;
        FParagraphEnd = std::string_view::npos;
    }

    std::optional<TLineSpan> NextShaped() {
        while (FShapedLines.empty()) {
            if (FParagraphClosed) return std::nullopt;
            if (FParagraphEnd == std::string_view::npos) {
                // Searched for with memchr: the plain loop cost more than the shaping of a long paragraph.
                FParagraphBreak = std::min(FText.find('\n', FPos), FText.size());
                if (const auto cr = FText.substr(FPos, FParagraphBreak - FPos).find('\r'); cr != FText.npos)
                    FParagraphBreak = FPos + cr;
                FParagraphEnd = FParagraphBreak;
                if (FParagraphEnd - FPos > kMaxShapedBytes) {
                    FParagraphEnd = FPos + kMaxShapedBytes;
                    while ((static_cast<unsigned char>(FText[FParagraphEnd]) & 0xC0) == 0x80) --FParagraphEnd;
                }
            }
            const std::size_t end = FParagraphEnd;
            const bool continued = FPos > FLineStart;
            std::size_t windowEnd = end;
            if (FWordBreak && end - FPos > kWindowBytes) {
                windowEnd = FPos + kWindowBytes;
                while (windowEnd > FPos + 1 && (static_cast<unsigned char>(FText[windowEnd]) & 0xC0) == 0x80)
                    --windowEnd;
            }
            FWindowStart = FPos;
            FWindow = std::make_shared<TShapedParagraph>(*FShaping, *FShapingFace,
                                                         FText.substr(FPos, windowEnd - FPos), FDirection);
            std::vector<TShapedLineRange> lines = FWindow->BreakLines(FWidth, FWordBreak, FBreakWords);
            if (windowEnd < end && lines.size() > 1) {
                // The window's last line may go on in the next window.
                FPos = FWindowStart + FWindow->ByteOffset(lines.back().Begin);
                lines.pop_back();
            } else {
                FParagraphClosed = windowEnd == end;
                FPos = FParagraphClosed ? FParagraphBreak : windowEnd;
                // Blanks left over at the end of a long paragraph make no line of their own.
                if (continued && lines.size() == 1 && lines[0].Begin == lines[0].End) lines.clear();
            }
            FShapedLines.assign(lines.begin(), lines.end());
        }
        const TShapedLineRange line = FShapedLines.front();
        FShapedLines.pop_front();
        const std::size_t begin = FWindowStart + FWindow->ByteOffset(line.Begin);
        FParagraphHasLine = true;
        const TShapedParagraph::TLineMetrics metrics = FWindow->LineMetrics(line.Begin, line.End);
        return TLineSpan{FText.substr(begin, FWindowStart + FWindow->ByteOffset(line.End) - begin),
                         line.Width,
                         metrics.Ascent,
                         metrics.Ascent + metrics.Descent,
                         FWindow,
                         line.Begin,
                         line.End};
    }

    // Moves past the line break at FPos, where the paragraph just handed out ended.
    void NextParagraph() {
        if (FPos == FText.size()) {
            FDone = true;
            return;
        }
        const bool crLf = FText[FPos] == '\r' && FPos + 1 < FText.size() && FText[FPos + 1] == '\n';
        const std::size_t start = FPos + (crLf ? 2 : 1);
        // A line break at the very end adds no line.
        if (start == FText.size())
            FDone = true;
        else
            StartParagraph(start);
    }

    TLineSpan Line(std::size_t begin, std::size_t end, int width) {
        FParagraphHasLine = true;
        return {FText.substr(begin, end - begin), width, FFace.Ascent(), FFace.LineHeight(), nullptr, 0, 0};
    }

    // The line that a piece too wide for the box starts, broken where the next character would
    // pass the edge (after one character at least); the rest of the piece starts the next line.
    TLineSpan CutLine() {
        std::size_t cut = FLineStart;
        int width = 0;
        char32_t previous = 0;
        while (!ParagraphEndsAt(cut)) {
            std::size_t next = cut;
            const char32_t c = NextCodePoint(FText, next);
            const int wider = width + (cut > FLineStart ? FFace.Kerning(previous, c) : 0) + FFace.Advance(c);
            if (wider > FWidth && cut > FLineStart) break;
            width = wider;
            previous = c;
            cut = next;
        }
        const TLineSpan line = Line(FLineStart, cut, width);
        FPos = FLineStart = FLineEnd = cut;
        FLineWidth = 0;
        return line;
    }

    std::optional<TLineSpan> NextInParagraph() {
        if (FShaping) return NextShaped();
        if (FParagraphClosed) return std::nullopt;
        if (!FWordBreak) {
            FParagraphClosed = true;
            while (!ParagraphEndsAt(FPos)) ++FPos;
            const std::string_view paragraph = FText.substr(FLineStart, FPos - FLineStart);
            return Line(FLineStart, FPos, WidthOf(FFace, WithoutTrailingBlanks(paragraph)).Width);
        }
        while (!ParagraphEndsAt(FPos)) {
            // The next piece: blanks, then a word.
            std::size_t wordEnd = FPos;
            while (!ParagraphEndsAt(wordEnd) && FText[wordEnd] == kBlank) ++wordEnd;
            if (wordEnd == FPos && FPos < FWordEnd)
                wordEnd = FWordEnd; // the rest of a word broken at the edge, found before
            else
                while (!ParagraphEndsAt(wordEnd) && FText[wordEnd] != kBlank) ++wordEnd;
            FWordEnd = wordEnd;
            const std::string_view inked = WithoutTrailingBlanks(FText.substr(FPos, wordEnd - FPos));
            const bool lineEmpty = FLineEnd == FLineStart;
            int joint = 0;
            if (!lineEmpty && !inked.empty()) {
                std::size_t first = 0;
                joint = FFace.Kerning(FLastChar, NextCodePoint(inked, first));
            }
            // A word that will be broken at the edge need not be measured to its end: measuring
            // the rest of a long word again for each of its lines took time by its square.
            const TRunWidth piece =
                WidthOf(FFace, inked, FBreakWords ? FWidth - FLineWidth - joint : INT_MAX);
            const int candidate = FLineWidth + joint + piece.Width;
            if (lineEmpty && FBreakWords && candidate > FWidth) return CutLine();
            if (!lineEmpty && candidate > FWidth) {
                const TLineSpan line = Line(FLineStart, FLineEnd, FLineWidth);
                // The blanks at the break are dropped.
                while (!ParagraphEndsAt(FPos) && FText[FPos] == kBlank) ++FPos;
                FLineStart = FLineEnd = FPos;
                FLineWidth = 0;
                return line;
            }
            FLineWidth = candidate;
            FLineEnd = FPos = wordEnd;
            if (!inked.empty()) FLastChar = piece.Last;
        }
        FParagraphClosed = true;
        if (FLineEnd > FLineStart || !FParagraphHasLine) return Line(FLineStart, FLineEnd, FLineWidth);
        return std::nullopt;
    }
};

} // namespace

std::vector<TLayoutLine> LayoutText(TFontFace& face, std::string_view text, int width, unsigned flags,
                                    std::size_t maxLines) {
    std::vector<TLayoutLine> lines;
    TLineBreaker breaker(face, text, width, flags);
    while (lines.size() <= maxLines) {
        const auto line = breaker.Next();
        if (!line) break;
        // A shaped line's text is what was shaped, so that its glyphs' clusters index it.
        lines.push_back({line->Shaped ? std::u32string(line->Shaped->CodePoints(line->Begin, line->End))
                                      : Decode(line->Text),
                         line->Width,
                         line->Shaped ? line->Shaped->VisualGlyphs(line->Begin, line->End)
                                      : std::vector<TShapedGlyph>{},
                         line->Ascent, line->Height});
    }
    return lines;
}

TTextExtent TextExtent(TFontFace& face, std::string_view text, int width, unsigned flags, int limit) {
    TLineBreaker breaker(face, text, width, flags);
    std::int64_t height = 0;
    int widest = 0;
    // Lines of no height (a face without metrics) never reach the limit: all are counted.
    while (limit < 0 || height <= limit) {
        const auto line = breaker.Next();
        if (!line) break;
        height += line->Height;
        widest = std::max(widest, line->Width);
    }
    return {int(std::min<std::int64_t>(height, INT_MAX)), widest};
}

int TextHeight(TFontFace& face, std::string_view text, int width, unsigned flags, int limit) {
    return TextExtent(face, text, width, flags, limit).Height;
}

const std::string& ComplexScriptsUnavailable() {
    return ShapingUnavailableReason();
}

int LineLeft(const TTextRect& rect, const TLayoutLine& line, unsigned flags) {
    return (flags & DT_CENTER) ? rect.Left + (rect.Right - rect.Left - line.Width) / 2 : rect.Left;
}

namespace {

// Draws one laid-out line. Glyphs are only fetched near the columns that can be plotted: a
// glyph's ink is taken to reach at most four line heights from its pen position, which leaves a
// line of megabytes cheap to draw.
void DrawLine(TFontFace& face, const TTextRect& rect, const TLineSpan& line, unsigned flags, int lineTop,
              int firstColumn, int endColumn, const TCoveragePlot& plot) {
    const std::int64_t reach = 4 * std::int64_t(face.LineHeight());
    std::int64_t pen = LineLeft(rect, TLayoutLine{{}, line.Width, {}}, flags);
    const int baseline = lineTop + line.Ascent;
    char32_t previous = 0;
    for (std::size_t i = 0; i < line.Text.size();) {
        const bool first = i == 0;
        const char32_t c = NextCodePoint(line.Text, i);
        if (!first) pen += face.Kerning(previous, c);
        previous = c;
        if (pen - reach >= endColumn) break;
        if (pen + reach > firstColumn) {
            const TGlyphImage& glyph = face.Glyph(c);
            for (int gy = 0; gy < glyph.Height; ++gy) {
                const int y = baseline - glyph.Top + gy;
                if (y < rect.Top || y >= rect.Bottom) continue;
                for (int gx = 0; gx < glyph.Width; ++gx) {
                    const std::int64_t x = pen + glyph.Left + gx;
                    const std::uint8_t coverage = glyph.Coverage[std::size_t(gy * glyph.Width + gx)];
                    if (coverage && x >= rect.Left && x < rect.Right) plot(int(x), y, coverage);
                }
            }
        }
        pen += face.Advance(c);
    }
}

// Draws one shaped line, its glyphs placed to the nearest pixel.
void DrawShapedLine(const TTextRect& rect, const TLineSpan& line, unsigned flags, int lineTop,
                    int firstColumn, int endColumn, const TCoveragePlot& plot,
                    const TColourPlot& colourPlot) {
    const int left = LineLeft(rect, TLayoutLine{{}, line.Width, {}}, flags);
    const int baseline = lineTop + line.Ascent;
    for (const TShapedGlyph& placed : line.Shaped->VisualGlyphs(line.Begin, line.End)) {
        const std::int64_t pen = left + std::int64_t((placed.X + 32) >> 6);
        const TGlyphImage& glyph = static_cast<TFreeTypeFace*>(placed.Face)->GlyphById(placed.Glyph);
        if (pen + glyph.Left >= endColumn || pen + glyph.Left + glyph.Width <= firstColumn) continue;
        const int top = baseline - ((placed.Y + 32) >> 6) - glyph.Top;
        const bool colour = !glyph.Colour.empty();
        for (int gy = 0; gy < glyph.Height; ++gy) {
            const int y = top + gy;
            if (y < rect.Top || y >= rect.Bottom) continue;
            for (int gx = 0; gx < glyph.Width; ++gx) {
                const std::int64_t x = pen + glyph.Left + gx;
                const std::size_t at = std::size_t(gy * glyph.Width + gx);
                const std::uint8_t coverage = glyph.Coverage[at];
                if (!coverage || x < rect.Left || x >= rect.Right) continue;
                if (colour && colourPlot)
                    colourPlot(int(x), y, coverage, glyph.Colour[at]);
                else
                    plot(int(x), y, coverage);
            }
        }
    }
}

} // namespace

int DrawText(TFontFace& face, std::string_view text, TTextRect& rect, unsigned flags,
             const TCoveragePlot& plot, const TTextRect* visible, const TColourPlot& colourPlot) {
    TLineBreaker breaker(face, text, rect.Right - rect.Left, flags);
    // Rows that can be plotted at all; a glyph reaches at most a line height beyond its line's box.
    const int firstRow = std::max(rect.Top, visible ? visible->Top : INT_MIN);
    const int endRow = std::min(rect.Bottom, visible ? visible->Bottom : INT_MAX);
    const int firstColumn = std::max(rect.Left, visible ? visible->Left : INT_MIN);
    const int endColumn = std::min(rect.Right, visible ? visible->Right : INT_MAX);
    const bool measureOnly = flags & DT_CALCRECT;
    int widest = INT_MIN;
    std::int64_t count = 0, lineTop = rect.Top;
    while (const auto span = breaker.Next()) {
        widest = std::max(widest, span->Width);
        const std::int64_t lineHeight = span->Height;
        // Lines wholly out of sight are only counted.
        if (!measureOnly && lineTop - lineHeight < endRow && lineTop + 2 * lineHeight > firstRow) {
            if (span->Shaped)
                DrawShapedLine(rect, *span, flags, int(lineTop), firstColumn, endColumn, plot, colourPlot);
            else
                DrawLine(face, rect, *span, flags, int(lineTop), firstColumn, endColumn, plot);
        }
        ++count;
        lineTop += lineHeight;
    }
    const int height = int(std::min<std::int64_t>(lineTop - rect.Top, INT_MAX));
    if (measureOnly) {
        rect.Bottom = rect.Top + height;
        if (count > 0) rect.Right = std::max(rect.Right, rect.Left + widest);
    }
    return height;
}

} // namespace platform
