// What one background and one logo's text need to be painted, filled fresh for every composition.
#pragma once

#include "randomizer/Controls.h"

#include <functional>
#include <string>
#include <string_view>

namespace pg {
class TPixelGraphic;
}

namespace zephrix {

struct TBackOptions {
    pg::TPixelGraphic* Image = nullptr;
    TColor Color1 = 0; // the single colour, or the gradient's colour at the top
    TColor Color2 = 0; // the gradient's colour towards the bottom
    std::string Bitmap;
    int Kind = 0; // 0 single colour, 1 gradient, 2 picture file
};

struct TFontOptions {
    std::string Name;
    int Size = 0; // points
    TColor Color = 0;
    bool Bold = false;
    bool Italic = false;
    // Set by fitting as its last resort: a word wider than the text box is broken at the edge.
    bool BreakWords = false;
};

struct TLogoOptions {
    pg::TPixelGraphic* Image = nullptr;
    TFontOptions Font1;
    TFontOptions Font2;
    // The texts stay the form's: a composition only reads them, and a message may be megabytes.
    std::string_view Text1;
    std::string_view Text2;
    TColor Shadow1 = 0;
    TColor Shadow2 = 0;
    int Position = 0; // one text: 0 top, 1 centre, 2 bottom
    int Effect1 = 0;  // 0 nothing, 1 shadow, 2 3D
    int Effect2 = 0;
    int Count = 1;
};

// The outcome of fitting a logo's texts into their room.
struct TFittedTexts {
    int Size1 = 0;
    int Size2 = 0;
    bool BreakWords1 = false;
    bool BreakWords2 = false;
    int Height1 = 0;
    int Height2 = 0;
    int Top = 0; // top of the first text
};

// The height of a text laid out in the text box, and the width of its widest line.
struct TTextSize {
    int Height = 0;
    int Width = 0;
};

// The size of a text in a font. Once the text is known to be taller than `limit`, the measure
// may stop and return any height above it.
using TMeasureText = std::function<TTextSize(const TFontOptions& font, std::string_view text, int limit)>;

// Lowers the font sizes one point at a time (both together for two texts) until the measured
// heights fit and no line is wider than the text box, but not below 1 point, and places the first
// text. A word too wide for the box even at a small size is broken instead of shrinking on.
TFittedTexts FitTexts(const TLogoOptions& options, const TMeasureText& measure);

} // namespace zephrix
