// Formatted text as the Windows DrawText function lays it out: lines broken at blanks and at line
// breaks, each centred in the rectangle, one line height apart, clipped to the rectangle.
#pragma once

#include "platform/Fonts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr unsigned DT_CENTER = 0x0001;
inline constexpr unsigned DT_WORDBREAK = 0x0010;
inline constexpr unsigned DT_CALCRECT = 0x0400;
inline constexpr unsigned DT_EDITCONTROL = 0x2000;
inline constexpr unsigned DT_NOPREFIX = 0x0800;

struct TTextRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// A glyph of a shaped line: the face it comes from (the chosen one or a fallback), its index
// there, where it goes (in 1/64 pixels, right from the line's start and up from the baseline), its
// advance, and the first character of the line's text that it stands for.
struct TShapedGlyph {
    TFontFace* Face = nullptr;
    unsigned Glyph = 0;
    int X = 0;
    int Y = 0;
    int Advance = 0;
    std::size_t Cluster = 0;
};

struct TLayoutLine {
    std::u32string Text;
    int Width = 0; // without the blanks at its end
    // Empty when the chosen face draws the line character by character; otherwise the shaped
    // glyphs in visual order.
    std::vector<TShapedGlyph> Glyphs;
    // From the line's top to its baseline, and from its top to the next line's: the chosen face's,
    // or the tallest of the faces a shaped line draws from.
    int Ascent = 0;
    int Height = 0;
};

// The lines of UTF-8 text in a box `width` pixels wide. CR LF, LF and CR always end a line; with
// DT_WORDBREAK lines also break at blanks, and a word wider than the box stands alone, unless
// DT_EDITCONTROL is given too: then it is broken between its characters where it reaches the edge.
//
// A paragraph whose characters the chosen face all has and that needs no shaping (Latin, Greek,
// Cyrillic) is laid out character by character from the chosen face, with the Windows metrics.
// Any other paragraph is shaped: characters the face lacks come from the installed face that best
// has them, runs are shaped with HarfBuzz and ordered by the Unicode bidirectional algorithm, and
// where a run has no blank to break at, its lines break where Unicode's line breaking rules allow.
// With `maxLines`, laying out stops as soon as there are more lines than that.
std::vector<TLayoutLine> LayoutText(TFontFace& face, std::string_view text, int width, unsigned flags,
                                    std::size_t maxLines = SIZE_MAX);

// The height of the text laid out `width` pixels wide, as DrawText measures it, and the width of
// its widest line; once the text is known to be taller than `limit`, laying out stops and a height
// above `limit` is returned, with the widest of the lines laid out so far.
struct TTextExtent {
    int Height = 0;
    int Widest = 0;
};
TTextExtent TextExtent(TFontFace& face, std::string_view text, int width, unsigned flags, int limit);
int TextHeight(TFontFace& face, std::string_view text, int width, unsigned flags, int limit);

// Where a laid-out line starts in the rectangle: centred with DT_CENTER (a line wider than the
// rectangle overhangs both sides alike), else at its left edge.
int LineLeft(const TTextRect& rect, const TLayoutLine& line, unsigned flags);

// Receives the covered pixels of drawn text: position and coverage (1..255).
using TCoveragePlot = std::function<void(int x, int y, std::uint8_t coverage)>;
// Receives the pixels of colour glyphs (emoji): position, opacity (1..255) and colour 0xRRGGBB.
using TColourPlot = std::function<void(int x, int y, std::uint8_t opacity, std::uint32_t rgb)>;

// Lays out and, unless DT_CALCRECT is given, draws the text into the rectangle through `plot`,
// clipped to it. Returns the height of the text; with DT_CALCRECT also sets rect.Bottom to
// rect.Top plus that height and widens rect.Right to the widest line when that is wider. Empty
// text measures 0 and draws nothing. Ampersands are always ordinary characters (DT_NOPREFIX is
// accepted; no mnemonic underlines are drawn).
// `visible`, when given, is where `plot` takes pixels at all; lines wholly outside it are passed
// over without drawing, which matters for long texts mostly off the picture.
// Colour glyphs go to `colourPlot`, or without one to `plot` as their opacity.
int DrawText(TFontFace& face, std::string_view text, TTextRect& rect, unsigned flags,
             const TCoveragePlot& plot, const TTextRect* visible = nullptr,
             const TColourPlot& colourPlot = {});

// Why text in complex scripts (Arabic, the Indic scripts, Thai and others) cannot be shaped here,
// so that it is drawn plainly; empty when it can.
const std::string& ComplexScriptsUnavailable();

} // namespace platform
