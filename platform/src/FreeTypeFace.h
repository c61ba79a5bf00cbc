// The FreeType face behind TFontFace, with what shaped text needs beyond the plain layout: glyphs
// by index, colour bitmaps, the shaping font and the faces that stand in for missing characters.
#pragma once

#include "platform/Fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

struct hb_font_t;

namespace platform {

struct TShapingLibraries;

// Guards FreeType, fontconfig and the caches of every face.
std::mutex& FontLock();

// Where a face comes from.
struct TFaceFile {
    std::string File;
    int Index = 0;
    std::string Family;
};

class TFreeTypeFace final : public TFontFace {
public:
    TFreeTypeFace(const TFaceFile& file, const TFontRequest& request);
    ~TFreeTypeFace() override;

    int Ascent() const override { return FAscent; }
    int Descent() const override { return FDescent; }
    const std::string& FamilyName() const override { return FFile.Family; }
    const std::string& StyleName() const override { return FStyle; }
    bool Bold() const override { return FBold; }
    bool Italic() const override { return FItalic; }
    const std::string& FileName() const override { return FFile.File; }
    int FaceIndex() const override { return FFile.Index; }
    int PixelSize() const override { return FPixels; }
    unsigned GlyphIndex(char32_t c) override;

    // Layout asks for every character of a text: the first 256 code points are answered from
    // tables without the lock, and only what is not there yet takes the slow way.
    int Advance(char32_t c) override {
        if (c < kFastRange) {
            const int advance = FFastAdvance[c].load(std::memory_order_relaxed);
            if (advance != kUnknown) return advance;
        }
        return SlowAdvance(c);
    }

    int Kerning(char32_t left, char32_t right) override {
        if (!FHasKerning) return 0;
        if (left < kFastRange && right < kFastRange) {
            const int kerning = FFastKerning[left * kFastRange + right].load(std::memory_order_relaxed);
            if (kerning != kUnknown) return kerning;
        }
        return SlowKerning(left, right);
    }

    int Width(std::u32string_view text) override;
    const TGlyphImage& Glyph(char32_t c) override { return LoadChar(c).Image; }

    // Whether every printable ASCII character has a glyph of its own in this face.
    bool CoversPrintableAscii() const { return FCoversAscii; }
    // A face of colour bitmaps (emoji): only shaped text can draw from it.
    bool Colour() const { return FBitmapScale > 0; }
    const TGlyphImage& GlyphById(unsigned glyph);
    // The HarfBuzz font of this face at its size, in 1/64 pixels; the caller holds FontLock.
    hb_font_t* ShapingFont(const TShapingLibraries& libraries);
    // The installed face that best stands in for `c`, which this face lacks: the first in
    // fontconfig's order for this face's request that has it, a colour face first when
    // `preferColour` (emoji). Null when no installed face has it.
    TFreeTypeFace* FallbackFor(char32_t c, bool preferColour);
    // The first installed face in that order that has every one of `characters` (a letter and its
    // marks, each once), which this face does not; null when none has them all.
    TFreeTypeFace* FallbackForAll(std::u32string_view characters);

private:
    static constexpr char32_t kFastRange = 256;
    static constexpr int kUnknown = INT32_MIN;

    struct TCachedGlyph {
        int Advance = 0;
        TGlyphImage Image;
    };

    [[gnu::noinline]] int SlowAdvance(char32_t c);
    [[gnu::noinline]] int SlowKerning(char32_t left, char32_t right);
    int LookUpKerning(char32_t left, char32_t right);
    const TCachedGlyph& LoadChar(char32_t c);
    // Loads glyph `index` into the slot and renders it; the caller holds FontLock.
    TCachedGlyph Render(FT_UInt index, FT_Int32 extraFlags);

    struct TFaceDeleter {
        void operator()(FT_Face face) const { FT_Done_Face(face); }
    };

    std::unique_ptr<FT_FaceRec_, TFaceDeleter> FFace;
    TFaceFile FFile;
    TFontRequest FRequest;
    std::string FStyle;
    int FPixels = 0;
    bool FBold = false, FItalic = false, FEmbolden = false, FSlant = false, FHasKerning = false;
    bool FCoversAscii = false;
    double FBitmapScale = 0; // colour bitmap faces: target size over the strike's size
    int FAscent = 0, FDescent = 0;
    hb_font_t* FShapingFont = nullptr;
    void (*FDestroyShapingFont)(hb_font_t*) = nullptr;
    std::unordered_map<char32_t, TCachedGlyph> FGlyphs;
    std::unordered_map<unsigned, TGlyphImage> FGlyphsById;
    std::unordered_map<std::uint64_t, int> FKerning;
    std::unordered_map<char32_t, TFreeTypeFace*> FFallbacks;
    std::unordered_map<std::u32string, TFreeTypeFace*> FClusterFallbacks;
    // Advances and kerning of the first 256 code points, kUnknown until first asked for.
    std::unique_ptr<std::atomic<int>[]> FFastAdvance;
    std::unique_ptr<std::atomic<int>[]> FFastKerning;
};

// The fallback faces' fontconfig order and opening, in FontFallback.cpp: the first face that has
// all of `characters`; callers hold FontLock.
TFreeTypeFace* FindFallbackFace(const TFontRequest& request, const std::string& exceptFile,
                                std::u32string_view characters, bool preferColour);

} // namespace platform
