// What laying out any bytes as a message must keep: the ways of laying out agree with each other
// (the measured height, the lines, the height with a limit, the height drawing returns), and
// drawing plots inside its rectangle only, colour glyphs too. The first byte chooses the box's
// width (1 + 3 x the byte), its lowest bit a bold face (whose fallback faces are synthesised bold),
// the next one whether words wider than the box are broken. Shared by the fuzz target and the
// test that replays its seeds.
#pragma once

#include "platform/TextLayout.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::fuzz {

// Empty when every check holds, else the first that failed.
inline std::string TextLayoutDisagreement(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    constexpr unsigned kLogoFlags = DT_WORDBREAK | DT_CENTER | DT_NOPREFIX;
    static const auto regular = OpenFont({"Arial", 10});
    static const auto bold = OpenFont({"Arial", 10, true});
    const auto& face = data[0] & 1 ? bold : regular;
    const unsigned flags = data[0] & 2 ? kLogoFlags | DT_EDITCONTROL : kLogoFlags;
    const int width = 1 + data[0] * 3;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    TTextRect measured{20, 0, 20 + width, 400};
    const int height = DrawText(*face, text, measured, flags | DT_CALCRECT, {});
    const auto lines = LayoutText(*face, text, width, flags);
    int sum = 0, tallest = 0;
    for (const auto& line : lines) {
        if (line.Height < face->LineHeight() || line.Ascent < face->Ascent() || line.Ascent > line.Height)
            return "a line is lower than the face's, or its baseline outside it";
        sum += line.Height;
        tallest = std::max(tallest, line.Height);
        for (const auto& glyph : line.Glyphs)
            if (!glyph.Face || glyph.Cluster >= line.Text.size()) return "a glyph without face or character";
    }
    if (height != sum) return "the measured height is not that of the lines";
    if (TextHeight(*face, text, width, flags, INT_MAX) != height) return "TextHeight differs from DrawText";
    const int limited = TextHeight(*face, text, width, flags, 60);
    if (height <= 60 ? limited != height : limited <= 60 || limited > 60 + tallest)
        return "the height with a limit is wrong";

    const TTextRect box{20, 10, 20 + width, 90};
    TTextRect drawn = box;
    const TTextRect visible{0, 0, 120, 60};
    bool outside = false, badColour = false;
    const auto inside = [&](int x, int y, std::uint8_t coverage) {
        outside =
            outside || !(coverage > 0 && x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom);
    };
    const int drawnHeight = DrawText(*face, text, drawn, flags, inside, &visible,
                                     [&](int x, int y, std::uint8_t opacity, std::uint32_t rgb) {
                                         badColour = badColour || rgb > 0xFFFFFF;
                                         inside(x, y, opacity);
                                     });
    if (outside) return "a pixel plotted outside the box, or with no coverage";
    if (badColour) return "a colour beyond 24 bits";
    if (drawnHeight != height) return "drawing returns another height than measuring";
    return {};
}

} // namespace platform::fuzz
