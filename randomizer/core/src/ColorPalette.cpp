// The colours of a colour button's palette and the keyboard's moves between them.
#include "randomizer/ColorPalette.h"

#include <algorithm>

namespace zephrix {
namespace {

// Red goes in the low byte, green in the next and blue in the third, so Rgb(128, 0, 0) packs to
// 0x000080 and Rgb(0, 0, 128) to 0x800000.
constexpr TColor Rgb(int r, int g, int b) {
    return TColor(r | (g << 8) | (b << 16));
}

} // namespace

// The vector is built once, on the first call, and the same one is returned after that. Its order
// fixes each colour's cell index, which MovePaletteCell walks over.
const std::vector<TPaletteColor>& PaletteColors() {
    static const std::vector<TPaletteColor> colors = {
        {Rgb(0, 0, 0), "Black"},
        {Rgb(128, 0, 0), "Maroon"},
        {Rgb(0, 128, 0), "Green"},
        {Rgb(128, 128, 0), "Olive"},
        {Rgb(0, 0, 128), "Navy"},
        {Rgb(128, 0, 128), "Purple"},
        {Rgb(0, 128, 128), "Teal"},
        {Rgb(128, 128, 128), "Grey"},
        {Rgb(192, 192, 192), "Silver"},
        {Rgb(255, 0, 0), "Red"},
        {Rgb(0, 255, 0), "Lime"},
        {Rgb(255, 255, 0), "Yellow"},
        {Rgb(0, 0, 255), "Blue"},
        {Rgb(255, 0, 255), "Fuchsia"},
        {Rgb(0, 255, 255), "Aqua"},
        {Rgb(255, 255, 255), "White"},
        {TColor(0x8000000F), "Button face (system colour)"},
        {TColor(0x80000005), "Window background (system colour)"},
        {TColor(0x80000008), "Window text (system colour)"},
        {TColor(0x8000000D), "Selection (system colour)"},
    };
    return colors;
}

// Row and column are clamped separately, so a move off an edge stays at that edge and does not
// wrap to the next row. A move into the unfilled end of a short last row returns the starting cell
// unchanged.
int MovePaletteCell(int cell, int dx, int dy) {
    const int count = int(PaletteColors().size());
    const int rows = (count + kPaletteColumns - 1) / kPaletteColumns;
    const int row = std::clamp(cell / kPaletteColumns + dy, 0, rows - 1);
    const int column = std::clamp(cell % kPaletteColumns + dx, 0, kPaletteColumns - 1);
    const int moved = row * kPaletteColumns + column;
    return moved < count ? moved : cell;
}

} // namespace zephrix
