// The picker's grid: 25 swatches a row, in the order of three nested loops over the levels.
#include "saver/Pallate.h"

namespace saver {
namespace {

std::int32_t Rgb(int red, int green, int blue) {
    return red | green << 8 | blue << 16;
}

std::string TipOf(int red, int green, int blue) {
    // The tip text names blue before green.
    return "R=" + std::to_string(red) + ", B=" + std::to_string(blue) + ", G=" + std::to_string(green);
}

std::string SpokenOf(int n, int red, int green, int blue) {
    return "Color " + std::to_string(n + 1) + " of 217: red " + std::to_string(red) + ", green " +
           std::to_string(green) + ", blue " + std::to_string(blue);
}

} // namespace

// The first swatch is a black entry placed ahead of the loops, at the top left. After that, each
// 25th entry opens a new row: left is reset to minus one swatch and at once raised back to zero.
// So FSwatches[24] is the last one in the first row, at 24 swatch widths, and the form's width is
// taken from it.
void TfrmPallate::Load() {
    FSwatches.clear();
    FSwatches.push_back({0, 0, 0, TipOf(0, 0, 0), SpokenOf(0, 0, 0, 0)});
    int n = 0, top = 0, left = 0;
    for (const int red : Levels)
        for (const int green : Levels)
            for (const int blue : Levels) {
                // n counts the looped swatches from 1, so the spoken number of the black entry is
                // 1 and that of the looped ones runs from 2.
                ++n;
                if (n % 25 == 0) {
                    top += SwatchTwips;
                    left = -SwatchTwips;
                }
                left += SwatchTwips;
                FSwatches.push_back({left, top, Rgb(red, green, blue), TipOf(red, green, blue),
                                     SpokenOf(n, red, green, blue)});
            }
    FButtonsTop = top + 300;
    FHeight = FButtonsTop + ButtonsHeightTwips + 450;
    FWidth = FSwatches[24].LeftTwips + 400;
    FLoaded = true;
}

void TfrmPallate::Unload() {
    // A picked colour of -1 stands for no pick, the same value CancelClick leaves.
    FPickedColor = -1;
    FSwatches.clear();
    FLoaded = false;
}

void TfrmPallate::EntryClick(std::size_t index) {
    // An index past the list is ignored and the selection stays.
    if (index < FSwatches.size()) FSelectedColor = FSwatches[index].Color;
}

// The list is flat, so a column step runs on into the next or previous row; it is clamped to the
// list. The row step is then tried, and if it would leave the list the clamped column position is
// kept. Example: 217 swatches, from 210, one column right and one row down gives 211, and 211 plus
// Columns is past the end when Columns is 25, so 211 is returned.
std::size_t TfrmPallate::Move(std::size_t from, int columns, int rows) const {
    const long count = long(FSwatches.size());
    if (count == 0) return 0;
    long to = long(from) + columns;
    to = to < 0 ? 0 : to >= count ? count - 1 : to;
    const long down = to + long(rows) * Columns;
    return std::size_t(down >= 0 && down < count ? down : to);
}

// The first match wins, and an unknown colour gives index 0, the black entry.
std::size_t TfrmPallate::IndexOfColor(std::int32_t color) const {
    for (std::size_t n = 0; n < FSwatches.size(); ++n)
        if (FSwatches[n].Color == color) return n;
    return 0;
}

void TfrmPallate::OkClick() {
    FPickedColor = FSelectedColor;
}

void TfrmPallate::CancelClick() {
    FPickedColor = -1;
}

} // namespace saver
