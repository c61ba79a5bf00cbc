// frm_Pallate, the colour picker, as a model: the grid of 217 swatches built at load, the
// "Selected Color" swatch and the result. The GUI lays out Swatches() and forwards clicks here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace saver {

struct TSwatch {
    int LeftTwips = 0;
    int TopTwips = 0;
    std::int32_t Color = 0;
    std::string Tip;
    // What a screen reader says of it: its place in the grid and its levels, spelt out.
    std::string Spoken;
};

class TfrmPallate {
public:
    static constexpr const char* Caption = "Choose Color";
    static constexpr int SwatchTwips = 250;
    static constexpr int ButtonsHeightTwips = 690;
    static constexpr int ButtonsWidthTwips = 6240;
    static constexpr int Columns = 25;
    // The six levels of each channel; the fifth is 21, not 51, as it always was.
    static constexpr std::array<std::uint8_t, 6> Levels{255, 204, 153, 102, 21, 0};

    // The load handler: builds the grid and sizes the window.
    void Load();
    // Closing the window by its frame: no choice, and the grid goes with the window.
    void Unload();
    bool Loaded() const { return FLoaded; }

    void EntryClick(std::size_t index);
    // The keyboard's way through the grid: the swatch `columns` to the right (left when negative),
    // running on into the next row as the swatches were laid out, and `rows` down (up); a move that
    // would leave the grid stays at its end, or where it was for a row that does not exist.
    std::size_t Move(std::size_t from, int columns, int rows) const;
    // Where the keyboard starts: the first swatch of `color`, or the first swatch.
    std::size_t IndexOfColor(std::int32_t color) const;
    void OkClick();
    void CancelClick();

    const std::vector<TSwatch>& Swatches() const { return FSwatches; }
    std::int32_t SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(std::int32_t color) { FSelectedColor = color; }
    // The result channel: the chosen colour, or -1 for no choice.
    std::int32_t PickedColor() const { return FPickedColor; }
    int ButtonsTopTwips() const { return FButtonsTop; }
    // The outer size of the window, frame and caption included.
    int WindowWidthTwips() const { return FWidth; }
    int WindowHeightTwips() const { return FHeight; }

private:
    bool FLoaded = false;
    std::vector<TSwatch> FSwatches;
    std::int32_t FSelectedColor = 0;
    std::int32_t FPickedColor = -1;
    int FButtonsTop = 2475;
    int FWidth = 0;
    int FHeight = 0;
};

} // namespace saver
