// Fonts: the installed families, and faces chosen by family name, size in points and style,
// measured the way Windows measures them (96 logical pixels per inch, ascent and descent from the
// face's Windows metrics).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The installed font families, sorted ignoring case, each once; families that well-known Windows
// names resolve to metric-compatibly are offered under those names too ("Arial" and so on).
std::vector<std::string> InstalledFontFamilies();

struct TFontRequest {
    std::string Family;
    int PointSize = 8;
    bool Bold = false;
    bool Italic = false;
};

// Pixels of a character height of `points` at 96 logical pixels per inch: 18 points give 24.
int PointsToPixels(int points);

// A coverage bitmap of one glyph: Width x Height bytes, 0 = clear, 255 = fully covered. A colour
// glyph (emoji) also has the colour of each pixel, 0xRRGGBB; its coverage is its opacity.
struct TGlyphImage {
    int Left = 0; // from the pen position to the bitmap's left edge
    int Top = 0;  // from the baseline up to the bitmap's top edge
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Coverage;
    std::vector<std::uint32_t> Colour; // empty for a glyph in the text colour
};

// One face at one size; obtained from OpenFont, shared and cached.
class TFontFace {
public:
    virtual ~TFontFace() = default;
    virtual int Ascent() const = 0;
    virtual int Descent() const = 0;
    int LineHeight() const { return Ascent() + Descent(); }
    // The family the request resolved to, e.g. "Liberation Sans" for "Arial".
    virtual const std::string& FamilyName() const = 0;
    // The style of the face file drawn from ("Bold Italic"); synthetic styles are not part of it.
    virtual const std::string& StyleName() const = 0;
    virtual bool Bold() const = 0;
    virtual bool Italic() const = 0;
    // The face file and the face's index in it, and the character height in pixels.
    virtual const std::string& FileName() const = 0;
    virtual int FaceIndex() const = 0;
    virtual int PixelSize() const = 0;
    // The face's glyph for a character, 0 (the missing-glyph box) when it has none.
    virtual unsigned GlyphIndex(char32_t c) = 0;
    // Advance of a character in whole pixels, and the kerning between two characters.
    virtual int Advance(char32_t c) = 0;
    virtual int Kerning(char32_t left, char32_t right) = 0;
    // The width of a run of characters: their advances and the kerning between neighbours.
    virtual int Width(std::u32string_view text) = 0;
    virtual const TGlyphImage& Glyph(char32_t c) = 0;
};

// The face fontconfig matches to the request (an unknown family falls back as fontconfig does);
// bold or italic that the family lacks is made synthetically. Faces are cached: asking for the
// same family, size and style again returns the same face.
std::shared_ptr<TFontFace> OpenFont(const TFontRequest& request);

// The same face freshly matched and read from its file, bypassing the cache.
std::unique_ptr<TFontFace> LoadFont(const TFontRequest& request);

} // namespace platform
