// The picker's grid: 25 swatches a row, in the order of three nested loops over the levels.
#include "saver/Pallate.h"

namespace saver {
namespace {

std::int32_t Rgb(int red, int green, int blue) {
    return red | green << 8 | blue << 16;
}

std::string TipOf(int red, int green, int blue) {
    return "R=" + std::to_string(red) + ", B=" + std::to_string(blue) + ", G=" + std::to_string(green);
}

} // namespace

void TfrmPallate::Load() {
    FSwatches.clear();
    FSwatches.push_back({0, 0, 0, TipOf(0, 0, 0)});
    int n = 0, top = 0, left = 0;
    for (const int red : Levels)
        for (const int green : Levels)
            for (const int blue : Levels) {
                ++n;
                if (n % 25 == 0) {
                    top += SwatchTwips;
                    left = -SwatchTwips;
                }
                left += SwatchTwips;
                FSwatches.push_back({left, top, Rgb(red, green, blue), TipOf(red, green, blue)});
            }
    FButtonsTop = top + 300;
    FHeight = FButtonsTop + ButtonsHeightTwips + 450;
    FWidth = FSwatches[24].LeftTwips + 400;
    FLoaded = true;
}

void TfrmPallate::Unload() {
    FPickedColor = -1;
    FSwatches.clear();
    FLoaded = false;
}

void TfrmPallate::EntryClick(std::size_t index) {
    if (index < FSwatches.size()) FSelectedColor = FSwatches[index].Color;
}

void TfrmPallate::OkClick() {
    FPickedColor = FSelectedColor;
}

void TfrmPallate::CancelClick() {
    FPickedColor = -1;
}

} // namespace saver
