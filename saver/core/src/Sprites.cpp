// Placement draws its five random numbers per sprite in a fixed order so a seeded run is repeatable.
#include "saver/Sprites.h"

#include "saver/Bitmap.h"
#include "saver/Resources.h"
#include "saver/SettingsText.h"

#include <algorithm>
#include <cmath>

namespace saver {

TSpriteSheets LoadSpriteSheets() {
    TSpriteSheets sheets;
    for (int kind = 0; kind < SpriteKinds; ++kind) {
        // Each kind's sheet and mask come from consecutive resource ids, counted up from
        // SpriteSheetId and SpriteMaskId.
        sheets[std::size_t(kind)].Sprite = DecodeBitmap(FindResource("BITMAP", SpriteSheetId + kind));
        sheets[std::size_t(kind)].Mask = DecodeBitmap(FindResource("BITMAP", SpriteMaskId + kind));
    }
    return sheets;
}

TSpriteFrames CutFrames(const TSpriteSheets& sheets) {
    TSpriteFrames frames;
    for (std::size_t k = 0; k < std::size_t(SpriteKinds); ++k) {
        const TSpriteSheet& sheet = sheets[k];
        // Cutting is limited to the smaller of the two sheets, so a short mask never makes a pixel
        // read go outside the image.
        const int sheetWidth = std::min(sheet.Sprite.Width(), sheet.Mask.Width());
        const int sheetHeight = std::min(sheet.Sprite.Height(), sheet.Mask.Height());
        for (int f = 1; f <= FrameCount[k]; ++f) {
            SpriteState state;
            state.Kind = std::int16_t(k);
            state.Frame = std::int16_t(f);
            const TRect frame = FrameRect(state);
            const int right = std::min(sheetWidth, frame.Left + frame.Width);
            const int bottom = std::min(sheetHeight, frame.Top + frame.Height);
            // The smallest rectangle holding every pixel that shows.
            int left = right, top = bottom, shownRight = 0, shownBottom = 0;
            // A pixel is hidden only where the mask is white and the sprite black; any other pixel
            // widens the bounds.
            for (int y = frame.Top; y < bottom; ++y)
                for (int x = frame.Left; x < right; ++x)
                    if (sheet.Mask.Pixel(x, y) != 0xFFFFFFFFu || sheet.Sprite.Pixel(x, y) != 0xFF000000u) {
                        left = std::min(left, x);
                        top = std::min(top, y);
                        shownRight = std::max(shownRight, x + 1);
                        shownBottom = std::max(shownBottom, y + 1);
                    }
            TRect shown{left, top, shownRight - left, shownBottom - top};
            // A frame with nothing shown gets zero-size images at its own origin.
            if (shown.IsEmpty()) shown = {frame.Left, frame.Top, 0, 0};
            TSpriteFrame cut{TFrameBuffer(shown.Width, shown.Height), TFrameBuffer(shown.Width, shown.Height),
                             shown.Left - frame.Left, shown.Top - frame.Top};
            cut.Sprite.Blit(0, 0, sheet.Sprite, shown, TRasterOp::SrcCopy);
            cut.Mask.Blit(0, 0, sheet.Mask, shown, TRasterOp::SrcCopy);
            frames[k].push_back(std::move(cut));
        }
    }
    return frames;
}

std::vector<SpriteState> PlaceSprites(double spriteCount, double screenWidthPx, std::int32_t screenHeightPx,
                                      TRandomSource& random) {
    const int last =
        RoundToInt16(spriteCount); // a 16-bit count keeps an edited setting from exhausting memory
    // The list holds one entry more than the rounded count, and none when that is negative. With
    // 2.6 it holds 4, of which the loop fills 0, 1 and 2, leaving the last at its defaults.
    std::vector<SpriteState> sprites(std::size_t(std::max(last + 1, 0)));
    int k = 0;
    for (std::size_t i = 0; i < sprites.size() && double(i) <= spriteCount; ++i) {
        SpriteState& s = sprites[i];
        // Kinds cycle 1, 2, 3, 0, 1 and so on, starting from 1.
        k = k + 1 > 3 ? 0 : k + 1;
        s.Kind = static_cast<std::int16_t>(k);
        const double r1 = random.Next(), r2 = random.Next(), r3 = random.Next(), r4 = random.Next(),
                     r5 = random.Next();
        s.X = static_cast<std::int32_t>(std::floor((screenWidthPx + 1) * r1));
        s.Y = static_cast<std::int32_t>(std::floor(r2 * (screenHeightPx + 1.0)));
        // For a draw in [0, 1), the step comes out between -3 and 3; 0.5 gives floor(0.5) = 0.
        s.DX = static_cast<std::int16_t>(std::floor(r3 * 7 - 3));
        s.DY = static_cast<std::int16_t>(std::floor(r4 * 7 - 3));
        // The frame is drawn from 1 to FrameCount of its kind.
        s.Frame = static_cast<std::int16_t>(std::floor(FrameCount[std::size_t(k)] * r5 + 1));
    }
    return sprites;
}

void AdvanceSprite(SpriteState& s, double screenWidthPx, std::int32_t screenHeightPx) {
    const auto k = std::size_t(s.Kind);
    const int w = FrameWidth[k];
    const int h = FrameHeight[k];
    // Frames cycle 1 to FrameCount, so with 4 frames, 4 becomes 1.
    s.Frame = static_cast<std::int16_t>(s.Frame % FrameCount[k] + 1);
    s.X += s.DX;
    // A sprite that has fully left one edge reappears at the other: with a frame width of 64 on a
    // screen 1024 wide, X = -65 becomes 1024 and X = 1025 becomes -64.
    if (s.X < -w) s.X = static_cast<std::int32_t>(screenWidthPx);
    if (s.X > screenWidthPx) s.X = -w;
    s.Y += s.DY;
    if (s.Y < -h) s.Y = screenHeightPx;
    if (s.Y > screenHeightPx) s.Y = -h;
}

TRect FrameRect(const SpriteState& s) {
    const auto k = std::size_t(s.Kind);
    // Frames lie side by side along the top of the sheet, so frame 3 of a 64-wide kind starts at
    // 128.
    return {(s.Frame - 1) * FrameWidth[k], 0, FrameWidth[k], FrameHeight[k]};
}

} // namespace saver
