// The screen's bits per pixel as the views see them, with a seam for tests: on a true-colour
// display the palette-display paths could not be reached otherwise.
#pragma once

#include <optional>

namespace pg::view {

// The set value, else the primary screen's depth, else 24.
int ScreenBitsPerPixel();

// Makes ScreenBitsPerPixel answer `Bits`; nothing returns to the screen's own depth.
void SetScreenBitsPerPixel(std::optional<int> Bits);

} // namespace pg::view
