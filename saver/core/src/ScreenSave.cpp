// The saver window's events. Each tick first repairs the rectangles the previous tick drew on, from
// the background it keeps, and then draws the sprites again: the result equals a full redraw.
#include "saver/ScreenSave.h"

#include "saver/Settings.h"
#include "saver/SettingsText.h"

#include <algorithm>
#include <cmath>

namespace saver {

TfrmScreenSave::TfrmScreenSave(int screenWidthPx, int screenHeightPx, const TSpriteSheets& sheets,
                               TRandomSource& random, TClockSource& clock)
    : FScreenWidthTwips(screenWidthPx * TwipsPerPixel), FScreenHeightTwips(screenHeightPx * TwipsPerPixel),
      FScreenWidthPx(0), FScreenHeightPx(0), FFrames(CutFrames(sheets)), FRandom(random), FClock(clock),
      FImage(screenWidthPx, screenHeightPx, ColorToPixel(ButtonFaceColor)) {}

// Load must run before the first tick, since it places the sprites and reads every setting the
// ticks use. The gradient colours are read only in mode 2.
void TfrmScreenSave::Load(std::int16_t backgroundMode) {
    FBackgroundMode = backgroundMode;
    if (FBackgroundMode == 2) {
        FGradientStart = ColorToRGB(RoundToInt32(ReadSettingNumber(Setting::BG_ColorStart)));
        FGradientEnd = ColorToRGB(RoundToInt32(ReadSettingNumber(Setting::BG_ColorEnd)));
    }
    FSpriteCount = ReadSettingNumber(Setting::Bopplers);
    FAutoPopulate = IsSwitchOn(ReadSetting(Setting::AutoPop));
    // Both pixel sizes come back from the twips, so a 1024 by 768 screen gives 1024 and 768 again;
    // the width stays a double because PlaceSprites and AdvanceSprite take it as one.
    FScreenWidthPx = std::floor(double(FScreenWidthTwips) / TwipsPerPixel);
    FScreenHeightPx = FScreenHeightTwips / TwipsPerPixel;
    FSprites = PlaceSprites(FSpriteCount, FScreenWidthPx, FScreenHeightPx, FRandom);
    // Sprites are still placed for the full configured count, but drawing starts with one; the
    // configured count becomes the ceiling that PopulateTick cycles up to.
    if (FAutoPopulate) {
        FPopulateTimerEnabled = true;
        FMaxSprites = RoundToInt16(FSpriteCount);
        FSpriteCount = 1;
    }

    FShowClock = IsSwitchOn(ReadSetting(Setting::Clock));
    if (FShowClock) {
        // The clock sits in the bottom-right corner, inset by EdgeTwips, and its bounds are
        // rounded to whole pixels.
        const int top = FScreenHeightTwips - TClockLabel::HeightTwips - TClockLabel::EdgeTwips;
        const int left = FScreenWidthTwips - TClockLabel::WidthTwips - TClockLabel::EdgeTwips;
        const auto px = [](int twips) {
            return static_cast<int>(std::lround(double(twips) / TwipsPerPixel));
        };
        FClockLabel.BoundsPx = {px(left), px(top), px(TClockLabel::WidthTwips), px(TClockLabel::HeightTwips)};
        ShowTime();
    }
    FClockLabel.Visible = FShowClock;
    FVisible = true;
}

void TfrmScreenSave::SetBackgroundPicture(std::shared_ptr<const TPicture> picture) {
    FPicture = std::move(picture);
    // Nothing is redrawn here; the next AnimationTick sees the stale flag and rebuilds.
    FBackgroundStale = true;
}

void TfrmScreenSave::SetBackgroundColor(std::int32_t color) {
    FBackgroundColor = color;
    FBackgroundStale = true;
}

void TfrmScreenSave::RebuildBackground() {
    // The colour fill comes first, so where a picture smaller than the screen ends, the colour
    // shows. In gradient mode the picture is ignored.
    FBackground = TFrameBuffer(FImage.Width(), FImage.Height(), ColorToPixel(FBackgroundColor));
    if (FBackgroundMode == 2) {
        FPixelUnits = true; // the gradient is drawn in pixels, and mouse positions follow
        DrawGradient(FBackground, FGradientStart, FGradientEnd);
    } else if (FPicture) {
        const TFrameBuffer& bitmap = FPicture->Bitmap();
        FBackground.Blit(0, 0, bitmap, {0, 0, bitmap.Width(), bitmap.Height()}, TRasterOp::SrcCopy);
    }
    FBackgroundStale = false;
    // Uniform rows are found for a solid fill or a gradient, so repairs can fill row colours
    // instead of copying pixels.
    FBackgroundRows = UniformRows(FBackground);
}

// On the first row holding two colours the result is empty, which tells Repair and DrawSprites to
// copy from the background image instead. A zero-width row records 0.
std::vector<std::uint32_t> TfrmScreenSave::UniformRows(const TFrameBuffer& image) {
    std::vector<std::uint32_t> rows;
    rows.reserve(std::size_t(image.Height()));
    for (int y = 0; y < image.Height(); ++y) {
        const std::span<const std::uint32_t> row(image.Row(y), std::size_t(image.Width()));
        if (!row.empty() && std::ranges::count(row, row.front()) != std::ptrdiff_t(row.size())) return {};
        rows.push_back(row.empty() ? 0 : row.front());
    }
    return rows;
}

void TfrmScreenSave::Repair(const TRect& r) {
    // The repair copies the same rectangle from the background, or fills each row with its colour
    // when the rows are uniform.
    if (FBackgroundRows.empty())
        FImage.Blit(r.Left, r.Top, FBackground, r, TRasterOp::SrcCopy);
    else
        FImage.FillRect(r, FBackgroundRows);
}

void TfrmScreenSave::DrawInto(std::uint32_t* pixels) {
    // After the current image is copied into `pixels`, FImage is replaced by the frame buffer
    // built over them, so the following ticks draw into that buffer.
    TFrameBuffer image = TFrameBuffer::Over(pixels, FImage.Width(), FImage.Height());
    image.Blit(0, 0, FImage, {0, 0, FImage.Width(), FImage.Height()}, TRasterOp::SrcCopy);
    FImage = std::move(image);
}

void TfrmScreenSave::Overdrawn(const TRect& r) {
    // Rectangles painted over from outside are kept until the next tick repairs them from the
    // background.
    FOverdrawn.push_back(r);
}

namespace {

bool Overlap(const TRect& a, const TRect& b) {
    // Edges are half-open, so rectangles that only touch do not overlap, and a rectangle of zero
    // width or height overlaps nothing.
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

// Calls `part` with up to four disjoint rectangles that together cover `a` outside `b`.
template <class TPart> void ForEachPartOutside(const TRect& a, const TRect& b, TPart part) {
    // The parts are the strips above and below b across the full width of a, then those left and
    // right of b within the shared band. Example: a = {0,0,10,10} and b = {5,5,10,10} give
    // {0,0,10,5} and {0,5,5,5}, 75 of the 100 pixels.
    if (!Overlap(a, b)) {
        part(a);
        return;
    }
    const int top = std::max(a.Top, b.Top), bottom = std::min(a.Top + a.Height, b.Top + b.Height);
    if (a.Top < top) part({a.Left, a.Top, a.Width, top - a.Top});
    if (bottom < a.Top + a.Height) part({a.Left, bottom, a.Width, a.Top + a.Height - bottom});
    if (a.Left < b.Left) part({a.Left, top, b.Left - a.Left, bottom - top});
    if (b.Left + b.Width < a.Left + a.Width)
        part({b.Left + b.Width, top, a.Left + a.Width - b.Left - b.Width, bottom - top});
}

} // namespace

const TSpriteFrame* TfrmScreenSave::FrameOf(const SpriteState& s) const {
    // Frame numbers start at 1; one out of range gives null, and that sprite is not drawn.
    const std::vector<TSpriteFrame>& frames = FFrames[std::size_t(s.Kind)];
    return s.Frame >= 1 && std::size_t(s.Frame) <= frames.size() ? &frames[std::size_t(s.Frame - 1)]
                                                                 : nullptr;
}

// Most sprites land clear of those drawn before them, on bare background: such a sprite is drawn
// together with the background beneath it, so only the strip it left behind needs a repair, and
// the spot is written once instead of repaired and then drawn over.
void TfrmScreenSave::DrawSprites(std::vector<TRect>& changed) {
    // The count is the number of whole steps up to FSpriteCount, capped by the placed sprites: 5
    // draws 5, and 2.5 draws 2.
    std::size_t count = 0;
    while (count < FSprites.size() && double(count) <= FSpriteCount - 1) ++count;
    const TRect screen{0, 0, FImage.Width(), FImage.Height()};
    FLanding.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const SpriteState& s = FSprites[i];
        const TSpriteFrame* frame = FrameOf(s);
        TRect spot;
        if (frame)
            spot = {s.X + frame->Left, s.Y + frame->Top, frame->Sprite.Width(), frame->Sprite.Height()};
        // A spot wholly off screen is emptied, so it is neither drawn on background nor blocks
        // later sprites.
        if (!Overlap(spot, screen)) spot = {};
        bool clear = !spot.IsEmpty();
        // A spot counts as clear only if it misses the spot of every earlier sprite this tick; one
        // that overlaps is drawn masked over whatever is already there.
        for (std::size_t j = 0; j < i && clear; ++j) clear = !Overlap(spot, FLanding[j].Spot);
        FLanding.push_back({spot, clear});
    }

    for (std::size_t i = 0; i < FSpotsDrawn.size(); ++i) {
        const TRect& old = FSpotsDrawn[i];
        if (old.IsEmpty()) continue;
        changed.push_back(old);
        // A spot left by a sprite that lands clear this tick needs repair only outside its new
        // spot, since that spot gets background and sprite in one write. Spots left by sprites no
        // longer drawn, such as after auto-populate wraps to one, are repaired whole.
        if (i < count && FLanding[i].OnBackground)
            ForEachPartOutside(old, FLanding[i].Spot, [this](const TRect& part) { Repair(part); });
        else
            Repair(old);
    }

    // Spots are kept only for the sprites drawn now, so the next tick repairs just those.
    FSpotsDrawn.assign(count, {});
    for (std::size_t i = 0; i < count; ++i) {
        SpriteState& s = FSprites[i];
        TRect drawn;
        if (const TSpriteFrame* f = FrameOf(s)) {
            const int x = s.X + f->Left, y = s.Y + f->Top;
            const TRect whole{0, 0, f->Sprite.Width(), f->Sprite.Height()};
            if (!FLanding[i].OnBackground)
                drawn = FImage.DrawMasked(x, y, f->Sprite, f->Mask, whole);
            else if (FBackgroundRows.empty())
                drawn = FImage.DrawMaskedOver(x, y, f->Sprite, f->Mask, whole, FBackground);
            else
                drawn = FImage.DrawMaskedOver(x, y, f->Sprite, f->Mask, whole, FBackgroundRows);
        }
        if (!drawn.IsEmpty()) {
            FSpotsDrawn[i] = drawn;
            changed.push_back(drawn);
        }
        // Moving after drawing means the next tick draws the new position and repairs this one.
        AdvanceSprite(s, FScreenWidthPx, FScreenHeightPx);
    }
}

std::vector<TRect> TfrmScreenSave::AnimationTick() {
    // The returned rectangles are those the caller must show again; they may overlap or repeat.
    std::vector<TRect> changed;
    // After a rebuild the whole screen is fresh background, so the old spots are dropped instead
    // of repaired.
    if (FBackgroundStale) {
        RebuildBackground();
        FImage.Blit(0, 0, FBackground, {0, 0, FImage.Width(), FImage.Height()}, TRasterOp::SrcCopy);
        changed.push_back({0, 0, FImage.Width(), FImage.Height()});
        FSpotsDrawn.clear();
    } else {
        for (const TRect& r : FOverdrawn) Repair(r);
        changed = FOverdrawn;
    }
    FOverdrawn.clear();
    DrawSprites(changed);
    if (FShowClock) ShowTime();
    return changed;
}

void TfrmScreenSave::ShowTime() {
    std::string text = ClockText(FClock.Now());
    // The label is drawn again only when the text changed or its image does not yet match the
    // bounds' width.
    if (text == FClockLabel.Text && FClockLabel.Image.Width() == FClockLabel.BoundsPx.Width) return;
    FClockLabel.Text = std::move(text);
    RenderClockLabel(FClockLabel); // once a second, not once a tick
}

void TfrmScreenSave::PopulateTick() {
    FSpriteCount = FSpriteCount + 1;
    // The count climbs by one a tick and wraps back to one past the maximum: with 3, it runs 1, 2,
    // 3, 1.
    if (FSpriteCount > FMaxSprites) FSpriteCount = 1;
}

void TfrmScreenSave::KeyDown() {
    if (OnRequestExit) OnRequestExit();
}

void TfrmScreenSave::MouseMoveAtPixel(int x, int y) {
    // Pixels are turned into twips unless the gradient set pixel units, so the 200 threshold in
    // MouseMove applies in those units.
    const double scale = FPixelUnits ? 1.0 : TwipsPerPixel;
    MouseMove(x * scale, y * scale);
}

void TfrmScreenSave::MouseMove(double x, double y) {
    const int cx = RoundToInt32(x);
    const int cy = RoundToInt32(y);
    // A last position of (0,0) means none yet, so the first move only records where the mouse is;
    // a real move to (0,0) makes the next one act as a first move again.
    if (FLastX == 0 && FLastY == 0) {
        FLastX = cx;
        FLastY = cy;
        return;
    }
    // A jump of more than 200 on either axis since the last event asks to end the saver.
    if (cx > FLastX + 200 || cx < FLastX - 200 || cy > FLastY + 200 || cy < FLastY - 200) {
        if (OnRequestExit) OnRequestExit();
    }
    FLastX = cx;
    FLastY = cy;
}

} // namespace saver
