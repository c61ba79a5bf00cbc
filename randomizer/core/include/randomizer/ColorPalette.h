// The colours a colour button offers in its drop-down palette, with their names, and how the
// keyboard moves between them.
#pragma once

#include "randomizer/Controls.h"

#include <string>
#include <vector>

namespace zephrix {

struct TPaletteColor {
    TColor Color;
    std::string Name;
};

// The palette's grid: rows of this many cells.
inline constexpr int kPaletteColumns = 4;
// The sixteen colours of the classic desktop come first, then a row of its system colours.
inline constexpr int kPaletteBasicColors = 16;

const std::vector<TPaletteColor>& PaletteColors();

// The cell an arrow key leads to from `cell`: `dx` columns and `dy` rows on, stopping at the grid's
// edges (a short last row stops a move down in the column above it).
int MovePaletteCell(int cell, int dx, int dy);

} // namespace zephrix
