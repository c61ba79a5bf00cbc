// TfmZephrix: measuring and drawing a logo's text with its effect.
#include "pgraphic/Canvas.h"
#include "randomizer/MainForm.h"
#include "randomizer/SystemColors.h"

namespace zephrix {
namespace {

// FitTexts sets BreakWords for a word wider than the box, and that adds DT_EDITCONTROL here.
constexpr unsigned kLayoutFlags = platform::DT_WORDBREAK | platform::DT_CENTER | platform::DT_NOPREFIX;
// The text box runs from x 20 to 620.
constexpr int kBoxWidth = 600;

unsigned LayoutFlags(const TFontOptions& font) {
    return font.BreakWords ? kLayoutFlags | platform::DT_EDITCONTROL : kLayoutFlags;
}

void SetFont(pg::TPGCanvas& canvas, const TFontOptions& font) {
    canvas.Font.Name = font.Name;
    canvas.Font.Size = font.Size;
    canvas.Font.Bold = font.Bold;
    canvas.Font.Italic = font.Italic;
    canvas.BrushStyle = pg::TPGCanvas::bsClear;
}

} // namespace

int TfmZephrix::MeasureText(pg::TPixelGraphic& Image, const TFontOptions& Font, std::string_view Text,
                            int Limit) const {
    return MeasureTextSize(Image, Font, Text, Limit).Height;
}

// Measuring sets the canvas font, so DrawLogoText sets it again itself. Limit is passed on to
// TextExtent; FitTexts gives INT_MAX at the smallest size so the text's full height is measured.
TTextSize TfmZephrix::MeasureTextSize(pg::TPixelGraphic& Image, const TFontOptions& Font,
                                      std::string_view Text, int Limit) const {
    pg::TPGCanvas& canvas = Image.Canvas();
    SetFont(canvas, Font);
    const platform::TTextExtent extent = canvas.TextExtent(Text, kBoxWidth, LayoutFlags(Font), Limit);
    return {extent.Height, extent.Widest};
}

// Each pass uses a box moved by (dx, dy) with its bottom fixed at 400, so text lower than that is
// cut off.
void TfmZephrix::DrawLogoText(pg::TPixelGraphic& Image, const TFontOptions& Font, TColor ShadowColor, int Top,
                              int Effect, std::string_view Text) const {
    pg::TPGCanvas& canvas = Image.Canvas();
    SetFont(canvas, Font);
    auto draw = [&](pg::TRGB color, int dx, int dy) {
        canvas.Font.Color = color;
        platform::TTextRect rect{20 + dx, Top + dy, 20 + kBoxWidth + dx, 400};
        canvas.DrawText(Text, rect, LayoutFlags(Font));
    };
    // Later passes draw over earlier ones, so the plain colour always ends on top. In effect 2, a
    // channel of 100 shades to 100 + 155*80/100 = 224 for the highlight at (-1,-1), and to 100 -
    // 100*80/100 = 20 for the dark edge at (1,1).
    switch (Effect) {
    case 0:
        draw(ColorToRGB(Font.Color), 0, 0);
        break;
    case 1:
        draw(ColorToRGB(ShadowColor), 2, 2);
        draw(ColorToRGB(Font.Color), 0, 0);
        break;
    case 2:
        draw(ShadeColor(Font.Color, 80), -1, -1);
        draw(ShadeColor(Font.Color, -80), 1, 1);
        draw(ColorToRGB(Font.Color), 0, 0);
        break;
    default:
        break; // no effect selected: nothing is drawn
    }
}

} // namespace zephrix
