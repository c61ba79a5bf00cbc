// Formatted text as the Windows DrawText function lays it out.
#include "platform/TextLayout.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <limits>
#include <optional>

namespace platform {
namespace {

// The code point of the multi-byte sequence at s[i], moving i past it; a byte that starts no
// well-formed sequence stands for U+FFFD on its own.
[[gnu::noinline]] char32_t DecodeSequence(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    bool ok = extra > 0 && i + std::size_t(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(s[i + std::size_t(k)]);
        ok = (next & 0xC0) == 0x80;
        c = c << 6 | (next & 0x3F);
    }
    if (!ok) {
        ++i;
        return U'\uFFFD';
    }
    i += std::size_t(extra) + 1;
    return c;
}

// The code point at s[i], moving i past it.
inline char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    return DecodeSequence(s, i);
}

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
// in little room.
TRunWidth WidthOf(TFontFace& face, std::string_view run) {
    constexpr std::size_t kChunk = 256;
    std::array<char32_t, kChunk> chunk;
    TRunWidth result;
    for (std::size_t i = 0; i < run.size();) {
        const bool first = i == 0;
        std::size_t n = 0;
        while (i < run.size() && n < kChunk) chunk[n++] = NextCodePoint(run, i);
        if (!first) result.Width += face.Kerning(result.Last, chunk[0]);
        result.Width += face.Width(std::u32string_view(chunk.data(), n));
        result.Last = chunk[n - 1];
    }
    return result;
}

// A laid-out line as a part of the text, and its width without the blanks at its end.
struct TLineSpan {
    std::string_view Text;
    int Width = 0;
};

// Hands out the lines of a text one by one, decoding as it goes, so that a caller who needs only
// the first lines, or only their number, never holds the whole text decoded. CR LF, LF and CR end
// a paragraph; with DT_WORDBREAK a paragraph breaks greedily at blanks, the blanks at a break are
// dropped, and a word wider than the box stands alone.
class TLineBreaker {
public:
    TLineBreaker(TFontFace& face, std::string_view text, int width, unsigned flags)
        : FFace(face), FText(text), FWidth(width), FWordBreak(flags & DT_WORDBREAK) {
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
    TFontFace& FFace;
    const std::string_view FText;
    const int FWidth;
    const bool FWordBreak;
    bool FDone = false;

    std::size_t FPos = 0;       // the next piece of the paragraph starts here
    std::size_t FLineStart = 0; // the line so far is FText[FLineStart, FLineEnd)
    std::size_t FLineEnd = 0;
    int FLineWidth = 0;             // its width; it ends in a word, or at the paragraph's end
    char32_t FLastChar = 0;         // the character before FPos
    bool FParagraphHasLine = false; // a line of this paragraph has been handed out
    bool FParagraphClosed = false;  // the paragraph's last line has been handed out

    // Whether the paragraph ends at `pos`: at a line break or at the text's end. A paragraph's end is
    // found as its pieces are read; a caller who wants only the first lines of a long paragraph does
    // not pay for looking for it.
    bool ParagraphEndsAt(std::size_t pos) const { return pos == FText.size() || IsLineBreak(FText[pos]); }

    void StartParagraph(std::size_t start) {
        FPos = FLineStart = FLineEnd = start;
        FLineWidth = 0;
        FParagraphHasLine = FParagraphClosed = false;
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
        return {FText.substr(begin, end - begin), width};
    }

    std::optional<TLineSpan> NextInParagraph() {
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
            while (!ParagraphEndsAt(wordEnd) && FText[wordEnd] != kBlank) ++wordEnd;
            const std::string_view inked = WithoutTrailingBlanks(FText.substr(FPos, wordEnd - FPos));
            const bool lineEmpty = FLineEnd == FLineStart;
            const TRunWidth piece = WidthOf(FFace, inked);
            int joint = 0;
            if (!lineEmpty && !inked.empty()) {
                std::size_t first = 0;
                joint = FFace.Kerning(FLastChar, NextCodePoint(inked, first));
            }
            const int candidate = FLineWidth + joint + piece.Width;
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
        lines.push_back({Decode(line->Text), line->Width});
    }
    return lines;
}

int TextHeight(TFontFace& face, std::string_view text, int width, unsigned flags, int limit) {
    const int lineHeight = face.LineHeight();
    const std::size_t maxLines = lineHeight > 0 && limit >= 0 ? std::size_t(limit / lineHeight)
                                                              : std::numeric_limits<std::size_t>::max();
    TLineBreaker breaker(face, text, width, flags);
    std::size_t count = 0;
    while (count <= maxLines && breaker.Next()) ++count;
    return int(count) * lineHeight;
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
    std::int64_t pen = LineLeft(rect, TLayoutLine{{}, line.Width}, flags);
    const int baseline = lineTop + face.Ascent();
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

} // namespace

int DrawText(TFontFace& face, std::string_view text, TTextRect& rect, unsigned flags,
             const TCoveragePlot& plot, const TTextRect* visible) {
    TLineBreaker breaker(face, text, rect.Right - rect.Left, flags);
    const std::int64_t lineHeight = face.LineHeight();
    // Rows that can be plotted at all; a glyph reaches at most a line height beyond its line's box.
    const int firstRow = std::max(rect.Top, visible ? visible->Top : INT_MIN);
    const int endRow = std::min(rect.Bottom, visible ? visible->Bottom : INT_MAX);
    const int firstColumn = std::max(rect.Left, visible ? visible->Left : INT_MIN);
    const int endColumn = std::min(rect.Right, visible ? visible->Right : INT_MAX);
    const bool measureOnly = flags & DT_CALCRECT;
    int widest = INT_MIN;
    std::int64_t count = 0;
    for (; const auto span = breaker.Next(); ++count) {
        widest = std::max(widest, span->Width);
        const std::int64_t lineTop = rect.Top + count * lineHeight;
        // Lines wholly out of sight are only counted.
        if (measureOnly || lineTop - lineHeight >= endRow || lineTop + 2 * lineHeight <= firstRow) continue;
        DrawLine(face, rect, *span, flags, int(lineTop), firstColumn, endColumn, plot);
    }
    const int height = int(count * lineHeight);
    if (measureOnly) {
        rect.Bottom = rect.Top + height;
        if (count > 0) rect.Right = std::max(rect.Right, rect.Left + widest);
    }
    return height;
}

} // namespace platform
