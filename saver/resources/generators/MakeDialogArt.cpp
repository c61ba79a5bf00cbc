// Build tool: draws the configuration dialog's artwork and writes it as 24-bit bitmaps: the
// decorative strip beside the settings (decor.bmp, 65 x 269: a Boppler dancing under a glitter ball
// on a lit floor), the dialog's icon (icon.bmp with icon_mask.bmp, 32 x 32: a Boppler's face) and
// the eyedropper pointer of the colour swatches (dropper.bmp with dropper_mask.bmp, 32 x 32, its tip
// at (5, 16)). Masks are white where the picture is transparent and black where it is opaque.
// Usage: make_dialog_art OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Channels run from 0 to 255 as doubles; they are clamped and rounded only when written out, by
// Byte.
struct Rgb {
    double R = 0, G = 0, B = 0;
};

// Linear blend from a to b; t is clamped first, so Mix(a, b, 1.7) is b and a negative t gives a.
Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

// Pixels and Opaque are both row-major, index y * W + x; Opaque records which pixels count as
// drawn, and it alone decides the masks and the black behind transparent parts.
class Canvas {
public:
    Canvas(int width, int height)
        : W(width), H(height), Pixels(std::size_t(W * H)), Opaque(std::size_t(W * H)) {}
    int W, H;
    std::vector<Rgb> Pixels;
    std::vector<bool> Opaque;

    // Blends `c` in by the covered fraction `alpha` of the pixel.
    void Blend(int x, int y, Rgb c, double alpha = 1.0) {
        // Pixels off the canvas and zero coverage are ignored, so shapes may reach past the edges
        // freely.
        if (x < 0 || y < 0 || x >= W || y >= H || alpha <= 0) return;
        Rgb& p = Pixels[std::size_t(y * W + x)];
        // A pixel not yet opaque takes the colour outright instead of mixing with the black it
        // started as, so a soft first edge at alpha 0.3 gets the full colour rather than a
        // darkened one.
        p = Opaque[std::size_t(y * W + x)] ? Mix(p, c, alpha) : c;
        // Only coverage of at least half makes a pixel opaque; fainter edges stay transparent in
        // the mask and a later paint replaces them again.
        if (alpha >= 0.5) Opaque[std::size_t(y * W + x)] = true;
    }
    // A filled shape given by a signed distance (negative inside), softened over one pixel when
    // `smooth`, hard-edged for the masked icon and pointer.
    template <typename Distance, typename Shade>
    void Fill(double x0, double y0, double x1, double y1, Distance distance, Shade shade, bool smooth,
              double opacity = 1.0) {
        // The box is rounded outward to whole pixels, and each pixel is sampled at its centre, x +
        // 0.5.
        for (int y = int(std::floor(y0)); y <= int(std::ceil(y1)); ++y)
            for (int x = int(std::floor(x0)); x <= int(std::ceil(x1)); ++x) {
                const double d = distance(x + 0.5, y + 0.5);
                // Smooth coverage is 0.5 - d clamped: a centre on the edge (d = 0) is half
                // covered, d = -0.5 fully, d = 0.5 not at all; hard edges take a pixel whose
                // centre lies inside or on the edge.
                const double alpha = smooth ? std::clamp(0.5 - d, 0.0, 1.0) : (d <= 0 ? 1.0 : 0.0);
                // Opacity scales the coverage, so a shape at 0.28 only tints pixels already drawn
                // and never makes a new one opaque.
                if (alpha > 0) Blend(x, y, shade(x + 0.5, y + 0.5), alpha * opacity);
            }
    }
    // The box reaches one pixel beyond the radius so the softened rim fits inside it.
    void Disc(double cx, double cy, double r, Rgb c, bool smooth) {
        Fill(
            cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1,
            [=](double x, double y) { return std::hypot(x - cx, y - cy) - r; },
            [=](double, double) { return c; }, smooth);
    }
    void Ellipse(double cx, double cy, double rx, double ry, Rgb c, bool smooth) {
        Fill(
            cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1,
            [=](double x, double y) {
                // Distance in units of the radii, turned back into pixels by the smaller radius;
                // it is exact only when rx equals ry, as for a disc.
                const double dx = (x - cx) / rx, dy = (y - cy) / ry;
                return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
            },
            [=](double, double) { return c; }, smooth);
    }
    // A thick line with round ends.
    void Line(double x0, double y0, double x1, double y1, double r, Rgb c, bool smooth) {
        Fill(
            std::min(x0, x1) - r - 1, std::min(y0, y1) - r - 1, std::max(x0, x1) + r + 1,
            std::max(y0, y1) + r + 1,
            [=](double x, double y) {
                // Projects the point onto the segment with t clamped to 0..1, so the ends become
                // round caps; a zero-length segment measures from (x0, y0) alone, drawing a disc.
                const double vx = x1 - x0, vy = y1 - y0, len2 = vx * vx + vy * vy;
                const double t =
                    len2 > 0 ? std::clamp(((x - x0) * vx + (y - y0) * vy) / len2, 0.0, 1.0) : 0.0;
                return std::hypot(x - (x0 + t * vx), y - (y0 + t * vy)) - r;
            },
            [=](double, double) { return c; }, smooth);
    }
};

// Little-endian: low byte first, as the bitmap format stores its numbers.
void Put16(std::ofstream& out, std::uint16_t v) {
    out.put(char(v & 0xFF));
    out.put(char(v >> 8));
}
void Put32(std::ofstream& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(char(v >> (8 * i) & 0xFF));
}

// Clamps before rounding, so 255.4 becomes 255 and -3 becomes 0.
std::uint8_t Byte(double v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Writes a bottom-up 24-bit bitmap of the picture, or of its mask.
bool WriteBitmap(const std::string& file, const Canvas& c, bool mask) {
    // Rows are padded to a multiple of four bytes: 65 pixels need 195 bytes and take 196, 32
    // pixels take exactly 96.
    const std::uint32_t stride = (std::uint32_t(c.W) * 3 + 3) / 4 * 4;
    std::ofstream out(file, std::ios::binary);
    out.write("BM", 2);
    // Total file size: the 14-byte file header and 40-byte info header, then the padded rows.
    Put32(out, 54 + stride * std::uint32_t(c.H));
    Put32(out, 0);
    // Pixel data starts right after the two headers.
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, std::uint32_t(c.W));
    // A positive height means rows are stored bottom-up, which the loop below follows.
    Put32(out, std::uint32_t(c.H));
    Put16(out, 1);
    Put16(out, 24);
    // No compression; the next value is the size of the pixel data.
    Put32(out, 0);
    Put32(out, stride * std::uint32_t(c.H));
    // Horizontal and vertical resolution in pixels per metre; no palette and no important colours
    // follow.
    Put32(out, 3780);
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    std::vector<char> row(stride);
    // Bottom row first, to match the positive height written above.
    for (int y = c.H - 1; y >= 0; --y) {
        // Clears the row each time so the padding bytes are always zero.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < c.W; ++x) {
            const std::size_t i = std::size_t(y * c.W + x);
            Rgb p = c.Pixels[i];
            if (mask)
                p = c.Opaque[i] ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
            else if (!c.Opaque[i])
                p = {0, 0, 0}; // black under the mask's white: drawn with AND then OR
            // Bytes go in blue, green, red order.
            row[std::size_t(3 * x)] = char(Byte(p.B));
            row[std::size_t(3 * x + 1)] = char(Byte(p.G));
            row[std::size_t(3 * x + 2)] = char(Byte(p.R));
        }
        out.write(row.data(), std::streamsize(row.size()));
    }
    // False when the file could not be opened or any write failed.
    return bool(out);
}

const Rgb Outline{40, 30, 70}, White{255, 255, 255}, Orange{255, 140, 40}, OrangeLight{255, 190, 110},
    Pink{250, 70, 120}, Yellow{255, 220, 60}, Pupil{20, 20, 30};

// A Boppler's round face with antenna, centred at (cx, cy) with body radius r.
void DrawFace(Canvas& c, double cx, double cy, double r, bool smooth, double look) {
    // Antenna from the top of the head up and right to its knob; its thickness never drops below
    // 0.8 pixels, so small faces keep it.
    c.Line(cx, cy - r * 0.8, cx + r * 0.35, cy - r * 1.45, std::max(0.8, r * 0.09), Outline, smooth);
    c.Disc(cx + r * 0.35, cy - r * 1.45, r * 0.24, Outline, smooth);
    // The pink knob sits one pixel inside the outline disc, leaving a one-pixel dark ring; the
    // body's r - 1.2 fill does the same for the head.
    c.Disc(cx + r * 0.35, cy - r * 1.45, r * 0.24 - 1, Pink, smooth);
    c.Disc(cx, cy, r, Outline, smooth);
    c.Fill(
        cx - r, cy - r, cx + r, cy + r,
        [=](double x, double y) { return std::hypot(x - cx, y - cy) - (r - 1.2); },
        [=](double x, double y) {
            // Distance from a highlight up and left of centre, relative to 1.4 r: 0 at the
            // highlight, so that spot is OrangeLight.
            const double t = std::hypot(x - (cx - r * 0.35), y - (cy - r * 0.4)) / (r * 1.4);
            // Hard-edged faces get two flat tones, split at t = 0.45, instead of the gradient.
            return Mix(OrangeLight, Orange, smooth ? t : (t < 0.45 ? 0.0 : 1.0));
        },
        smooth);
    for (int side : {-1, 1}) {
        const double ex = cx + side * r * 0.36, ey = cy - r * 0.18;
        c.Ellipse(ex, ey, r * 0.3, r * 0.36, Outline, smooth);
        c.Ellipse(ex, ey, r * 0.3 - 1, r * 0.36 - 1, White, smooth);
        // The pupil shifts sideways by look * r * 0.1: centred for the icon's 0, to the right for
        // the dancer's 0.6; at least one pixel wide.
        c.Disc(ex + look * r * 0.1, ey + r * 0.05, std::max(1.0, r * 0.14), Pupil, smooth);
    }
    // A smile: the lower part of a ring.
    c.Fill(
        cx - r * 0.5, cy + r * 0.1, cx + r * 0.5, cy + r * 0.7,
        [=](double x, double y) {
            const double ring =
                std::abs(std::hypot(x - cx, y - (cy + r * 0.12)) - r * 0.42) - std::max(0.7, r * 0.07);
            // Above cy + 0.3 r the distance is pushed positive, cutting off the ring's upper part
            // so only the lower arc, the smile, remains.
            return y < cy + r * 0.3 ? std::max(ring, cy + r * 0.3 - y) : ring;
        },
        [](double, double) { return Outline; }, smooth);
}

// A Boppler dancing with its arms up, standing on (cx, feetY), body radius r.
void DrawDancer(Canvas& c, double cx, double feetY, double r) {
    // The body's centre stands 2.1 radii above the feet, leaving room for legs.
    const double cy = feetY - r * 2.1;
    for (int side : {-1, 1}) {
        // Legs go from the hips to just above the feet; shoes sit past them, outward on each side.
        const double hx = cx + side * r * 0.45, hy = cy + r * 0.8;
        const double fx = cx + side * r * 0.8, fy = feetY - r * 0.2;
        c.Line(hx, hy, fx, fy, r * 0.2, Outline, true);
        c.Line(hx, hy, fx, fy, r * 0.11, OrangeLight, true);
        c.Ellipse(fx + side * r * 0.2, feetY - r * 0.1, r * 0.42, r * 0.24, Outline, true);
        c.Ellipse(fx + side * r * 0.2, feetY - r * 0.1, r * 0.34, r * 0.16, Pink, true);
        // Arms run from the shoulders to hands raised above the head, each ending in a yellow hand
        // with a dark rim.
        const double sx = cx + side * r * 0.85, sy = cy + r * 0.25;
        const double ax = cx + side * r * 1.45, ay = cy - r * 0.7;
        c.Line(sx, sy, ax, ay, r * 0.19, Outline, true);
        c.Line(sx, sy, ax, ay, r * 0.1, OrangeLight, true);
        c.Disc(ax, ay, r * 0.26, Outline, true);
        c.Disc(ax, ay, r * 0.18, Yellow, true);
    }
    // The face comes last so it covers the inner ends of the limbs.
    DrawFace(c, cx, cy, r, true, 0.6);
}

Canvas Decor() {
    Canvas c(65, 269);
    const Rgb night{24, 16, 66}, dusk{120, 40, 130}, glow{250, 130, 90};
    // A distance of -1 everywhere fills the whole canvas and makes every pixel opaque, so later
    // soft shapes mix with the sky rather than replacing it.
    c.Fill(
        0, 0, 65, 269, [](double, double) { return -1.0; },
        [&](double, double y) {
            // Night to dusk over the first 170 rows, then dusk to glow over the next 40; below row
            // 210 the clamp in Mix holds glow.
            return y < 170 ? Mix(night, dusk, y / 170) : Mix(dusk, glow, (y - 170) / 40);
        },
        true);
    // Stars in the dark upper part.
    const double stars[][2] = {{6, 8}, {55, 12}, {12, 70}, {58, 64}, {4, 120}, {60, 110}, {20, 20}, {46, 90}};
    for (const auto& s : stars) {
        // Each star is two crossing four-pixel lines.
        c.Line(s[0] - 2, s[1], s[0] + 2, s[1], 0.35, White, true);
        c.Line(s[0], s[1] - 2, s[0], s[1] + 2, 0.35, White, true);
    }
    // Light beams fanning down from the glitter ball onto the floor.
    const double bx = 32.5, by = 30;
    for (int i = 0; i < 5; ++i) {
        // Angles pi/2 - 0.6 to pi/2 + 0.6 in steps of 0.3; with y growing downward all five fan
        // down from the ball.
        const double a = std::numbers::pi / 2 + (i - 2) * 0.3;
        const Rgb beam = i % 2 ? Rgb{255, 240, 170} : Rgb{160, 220, 255};
        c.Fill(
            0, by, 65, 222,
            [=](double x, double y) {
                const double dx = x - bx, dy = y - by;
                const double along = dx * std::cos(a) + dy * std::sin(a);
                const double across = std::abs(-dx * std::sin(a) + dy * std::cos(a));
                // Nothing behind the ball (along < 0); a beam's half-width grows from 1.5 by 0.06
                // per pixel, so 100 pixels down it is 7.5.
                return along < 0 ? 1.0 : across - (1.5 + along * 0.06);
            },
            [=](double, double) { return beam; }, true, 0.28);
    }
    // The glitter ball on its string: a sphere of small mirror facets.
    c.Line(bx, 0, bx, by - 12, 0.5, Rgb{200, 200, 210}, true);
    c.Fill(
        bx - 13, by - 13, bx + 13, by + 13,
        [=](double x, double y) { return std::hypot(x - bx, y - by) - 12; },
        [=](double x, double y) {
            // Facet coordinates in 3-pixel cells counted from the ball's top-left corner.
            const int fx = int(std::floor((x - bx + 12) / 3)), fy = int(std::floor((y - by + 12) / 3));
            // Brightest toward (bx - 4, by - 4), up and left, fading over 22 pixels.
            const double shade = 1 - std::hypot(x - bx + 4, y - by + 4) / 22;
            // Cells where 7 fx + 3 fy is a multiple of 5 get a brighter sparkle.
            const double sparkle = (fx * 7 + fy * 3) % 5 == 0 ? 0.35 : 0.0;
            // The first half-pixel of each 3-pixel cell, across and down, is a darkened seam.
            const bool seam = std::fmod(x - bx + 12, 3) < 0.5 || std::fmod(y - by + 12, 3) < 0.5;
            const Rgb base = Mix(Rgb{90, 90, 120}, Rgb{235, 235, 250}, shade + sparkle);
            return seam ? Mix(base, Rgb{50, 50, 70}, 0.5) : base;
        },
        true);
    c.Disc(bx - 5, by - 5, 1.6, White, true);
    // Music notes floating up.
    const double notes[][2] = {{10, 96}, {52, 140}, {14, 160}};
    for (const auto& n : notes) {
        // Each note is a head, a stem nine pixels up and a short flag.
        c.Ellipse(n[0], n[1], 2.6, 2.0, Yellow, true);
        c.Line(n[0] + 2.2, n[1], n[0] + 2.2, n[1] - 9, 0.5, Yellow, true);
        c.Line(n[0] + 2.2, n[1] - 9, n[0] + 5.5, n[1] - 6.5, 0.6, Yellow, true);
    }
    // The lit dance floor in perspective.
    const double floorTop = 222;
    c.Fill(
        0, floorTop, 65, 269, [](double, double) { return -1.0; },
        [=](double x, double y) {
            // Depth runs from 0 at the floor's top edge to 1 at the canvas bottom.
            const double depth = (y - floorTop) / (269 - floorTop);
            // Tiles widen with depth, from 0.6 to 1.5 times 11 pixels, and sqrt makes the rows
            // thin near the top and deep near the viewer.
            const double u = (x - 32.5) / (0.6 + depth * 0.9) / 11, v = std::sqrt(depth) * 4;
            // The sum's parity gives the checkerboard; with a negative sum % 2 yields -1, which
            // still counts as odd.
            const bool dark = (int(std::floor(u)) + int(std::floor(v))) % 2 != 0;
            const Rgb tiles[] = {{255, 90, 150}, {90, 200, 255}, {255, 210, 80}, {140, 110, 240}};
            // The +40 keeps the index non-negative: at x = 0, u floors to -5, and -15 + 0 + 40 =
            // 25.
            const Rgb tile = tiles[(int(std::floor(u)) * 3 + int(std::floor(v)) + 40) % 4];
            return dark ? Mix(tile, Rgb{30, 20, 60}, 0.65) : Mix(tile, White, 0.15);
        },
        true);
    // A thin dark line of half-width 0.6 along the floor's edge.
    c.Fill(
        0, floorTop - 0.5, 65, floorTop + 1, [=](double, double y) { return std::abs(y - floorTop) - 0.6; },
        [](double, double) {
            return Rgb{60, 30, 90};
        },
        true);
    // A shadow under the dancer's feet, drawn before the dancer so the feet cover it.
    c.Ellipse(32.5, 252, 19, 4, Rgb{30, 15, 50}, true);
    DrawDancer(c, 32.5, 252, 11);
    return c;
}

Canvas Icon() {
    Canvas c(32, 32);
    // Hard edges give an exact mask; the centre sits low so the antenna knob, reaching up to about
    // y = 0.9, stays on the canvas.
    DrawFace(c, 15.5, 19.5, 11, false, 0.0);
    return c;
}

// The eyedropper lies from its tip at the hot spot (5, 16) up to the right, where the bulb is.
Canvas Dropper() {
    Canvas c(32, 32);
    const double tx = 5.5, ty = 16.5;                      // centre of the tip pixel
    // Angle -0.6 radians, which with y growing downward points up and to the right.
    const double ux = std::cos(-0.6), uy = std::sin(-0.6); // along the dropper
    // The point t pixels along the dropper from its tip.
    const auto at = [&](double t) { return std::pair{tx + ux * t, ty + uy * t}; };
    // The glass runs from 3 to 15 pixels along, the collar stands at 17.5 and the bulb centres at
    // 22.5.
    const auto [gx0, gy0] = at(3);
    const auto [gx1, gy1] = at(15);
    const auto [cx, cy] = at(17.5);
    const auto [bx, by] = at(22.5);
    c.Line(tx, ty, gx0, gy0, 1.2, Rgb{0, 0, 0}, false);
    c.Line(gx0, gy0, gx1, gy1, 2.6, Rgb{0, 0, 0}, false);
    c.Line(gx0, gy0, gx1, gy1, 1.5, Rgb{192, 220, 240}, false);
    // Blue liquid inside the glass, starting at 5 and ending one pixel short of the glass end.
    c.Line(at(5).first, at(5).second, gx1 - ux, gy1 - uy, 0.8, Rgb{0, 0, 255}, false);
    // The collar is drawn across the axis, along the perpendicular (-uy, ux).
    c.Line(cx - uy * 4, cy + ux * 4, cx + uy * 4, cy - ux * 4, 1.3, Rgb{0, 0, 0}, false);
    c.Disc(bx, by, 5.2, Rgb{0, 0, 0}, false);
    c.Disc(bx, by, 4.0, Rgb{255, 0, 0}, false);
    c.Disc(bx - 1.2, by - 1.2, 1.1, Rgb{255, 255, 255}, false);
    // Forces the hot-spot pixel black and opaque so the tip shows in the mask whatever the lines
    // drew there.
    c.Blend(5, 16, Rgb{0, 0, 0});
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_dialog_art OUTPUT_FOLDER\n";
        // Exit code 2 for wrong usage, 1 for a failed write below.
        return 2;
    }
    const std::string folder = argv[1];
    const Canvas decor = Decor(), icon = Icon(), dropper = Dropper();
    // The && chain stops at the first failed file; the ones after it are not written.
    const bool ok = WriteBitmap(folder + "/decor.bmp", decor, false) &&
                    WriteBitmap(folder + "/icon.bmp", icon, false) &&
                    WriteBitmap(folder + "/icon_mask.bmp", icon, true) &&
                    WriteBitmap(folder + "/dropper.bmp", dropper, false) &&
                    WriteBitmap(folder + "/dropper_mask.bmp", dropper, true);
    if (!ok) {
        std::cerr << "make_dialog_art: cannot write into " << folder << "\n";
        return 1;
    }
    return 0;
}
