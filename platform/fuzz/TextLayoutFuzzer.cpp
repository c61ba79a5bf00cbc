// libFuzzer target: any bytes laid out as a message. The ways of laying out must agree with each
// other (the measured height, the lines, the height with a limit, the height drawing returns), and
// drawing must plot inside its rectangle only, colour glyphs too. The first byte chooses the box's
// width, its lowest bit a bold face (whose fallback faces are synthesised bold), the next one
// whether words wider than the box are broken.
// Text in other scripts takes the shaped path: platform/fuzz/corpus holds seeds of it.
#include "platform/TextLayout.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

constexpr unsigned kLogoFlags = platform::DT_WORDBREAK | platform::DT_CENTER | platform::DT_NOPREFIX;

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const auto regular = platform::OpenFont({"Arial", 10});
    static const auto bold = platform::OpenFont({"Arial", 10, true});
    const auto& face = data[0] & 1 ? bold : regular;
    const unsigned flags = data[0] & 2 ? kLogoFlags | platform::DT_EDITCONTROL : kLogoFlags;
    const int width = 1 + data[0] * 3;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    platform::TTextRect measured{20, 0, 20 + width, 400};
    const int height = platform::DrawText(*face, text, measured, flags | platform::DT_CALCRECT, {});
    const auto lines = platform::LayoutText(*face, text, width, flags);
    int sum = 0, tallest = 0;
    for (const auto& line : lines) {
        // A line is at least as tall as the chosen face's, its baseline inside it.
        Check(line.Height >= face->LineHeight() && line.Ascent >= face->Ascent() &&
              line.Ascent <= line.Height);
        sum += line.Height;
        tallest = std::max(tallest, line.Height);
        for (const auto& glyph : line.Glyphs) Check(glyph.Face && glyph.Cluster < line.Text.size());
    }
    Check(height == sum);
    Check(platform::TextHeight(*face, text, width, flags, INT_MAX) == height);
    const int limited = platform::TextHeight(*face, text, width, flags, 60);
    Check(height <= 60 ? limited == height : limited > 60 && limited <= 60 + tallest);

    const platform::TTextRect box{20, 10, 20 + width, 90};
    platform::TTextRect drawn = box;
    const platform::TTextRect visible{0, 0, 120, 60};
    const auto inside = [&](int x, int y, std::uint8_t coverage) {
        Check(coverage > 0 && x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom);
    };
    const int drawnHeight = platform::DrawText(*face, text, drawn, flags, inside, &visible,
                                               [&](int x, int y, std::uint8_t opacity, std::uint32_t rgb) {
                                                   Check(rgb <= 0xFFFFFF);
                                                   inside(x, y, opacity);
                                               });
    Check(drawnHeight == height);
    return 0;
}
