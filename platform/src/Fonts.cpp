// Fonts on fontconfig and FreeType, measured the Windows way.
#include "platform/Fonts.h"

#include "FreeTypeFace.h"
#include "ShapingLibraries.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

namespace platform {
namespace {

// One FreeType library serves the whole process and is started on the first call; when starting
// fails the exception leaves the static uninitialised, so the next call tries again.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("The font engine could not be started");
        return lib;
    }();
    return library;
}

// Compares bytes by their lower-case form, cast to unsigned char first so that bytes above 0x7F do
// not reach tolower as negative values; only ASCII letters fold.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// Equal when neither sorts before the other, so "arial" and "Arial" count as one family when
// duplicates are removed.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return !LessIgnoringCase(a, b) && !LessIgnoringCase(b, a);
}

// Asks fontconfig for the best scalable face for the family, weight and slant; the substitution
// steps fill in what the request leaves open, so a family that is not installed still gets the
// closest face. Throws when nothing matches or the match names no file.
TFaceFile Match(const TFontRequest& request) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.Family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) throw std::runtime_error("No font is installed");
    TFaceFile match;
    FcChar8* text = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &text) == FcResultMatch)
        match.File = reinterpret_cast<char*>(text);
    if (FcPatternGetString(found, FC_FAMILY, 0, &text) == FcResultMatch)
        match.Family = reinterpret_cast<char*>(text);
    FcPatternGetInteger(found, FC_INDEX, 0, &match.Index);
    FcPatternDestroy(found);
    if (match.File.empty()) throw std::runtime_error("No font file found for \"" + request.Family + "\"");
    return match;
}

// Rounds a length in font units, scaled to the face's size, to whole pixels as the Windows scaler
// does: in 26.6 fixed point, halves up.
int ScaledPixels(FT_Long units, FT_Fixed scale) {
    // FT_MulFix gives 26.6 pixels; adding 32 before the shift rounds halves up. An ascent of 1854
    // units at 16 pixels on a 2048-unit em is 927/64 pixels, and (927 + 32) >> 6 = 14.
    return int((FT_MulFix(units, scale) + 32) >> 6);
}

// Every entry starts as the marker `unknown`, so the fast lookups can tell an entry not yet worked
// out; relaxed stores are enough because each entry is one int, and a second thread that works it
// out stores the same result.
std::unique_ptr<std::atomic<int>[]> UnknownTable(std::size_t size, int unknown) {
    auto table = std::make_unique<std::atomic<int>[]>(size);
    for (std::size_t i = 0; i < size; ++i) table[i].store(unknown, std::memory_order_relaxed);
    return table;
}

// Copies an 8-bit grey bitmap into a tight row-major buffer of width times rows, dropping the
// padding each row may carry past its width.
TGlyphImage CoverageOf(const FT_GlyphSlotRec& slot) {
    const FT_Bitmap& bitmap = slot.bitmap;
    TGlyphImage image;
    image.Left = slot.bitmap_left;
    image.Top = slot.bitmap_top;
    image.Width = int(bitmap.width);
    image.Height = int(bitmap.rows);
    image.Coverage.resize(std::size_t(bitmap.width) * bitmap.rows);
    // A negative pitch means the rows are stored bottom-up.
    const std::ptrdiff_t pitch = bitmap.pitch;
    // With a negative pitch the top row is the last one in memory, rows - 1 strides past `buffer`,
    // and adding the pitch still steps down one row: with 3 rows and pitch -8, the rows start at
    // offsets 16, 8 and 0.
    const unsigned char* top =
        pitch >= 0 ? bitmap.buffer : bitmap.buffer - pitch * std::ptrdiff_t(bitmap.rows - 1);
    for (unsigned row = 0; row < bitmap.rows; ++row)
        std::copy_n(top + pitch * std::ptrdiff_t(row), bitmap.width,
                    image.Coverage.begin() + std::ptrdiff_t(row) * bitmap.width);
    return image;
}

// A colour bitmap (premultiplied blue, green, red, alpha) shrunk by `scale` with an area average,
// as coverage (alpha) and straight colour.
TGlyphImage ScaledColourOf(const FT_GlyphSlotRec& slot, double scale) {
    const FT_Bitmap& bitmap = slot.bitmap;
    TGlyphImage image;
    const int sourceWidth = int(bitmap.width), sourceHeight = int(bitmap.rows);
    // Each side is at least one pixel, so a tiny glyph still has an image.
    image.Width = std::max(1, int(std::lround(sourceWidth * scale)));
    image.Height = std::max(1, int(std::lround(sourceHeight * scale)));
    image.Left = int(std::lround(slot.bitmap_left * scale));
    image.Top = int(std::lround(slot.bitmap_top * scale));
    const std::size_t count = std::size_t(image.Width) * std::size_t(image.Height);
    image.Coverage.assign(count, 0);
    image.Colour.assign(count, 0);
    const std::ptrdiff_t pitch = bitmap.pitch;
    const unsigned char* top =
        pitch >= 0 ? bitmap.buffer : bitmap.buffer - pitch * std::ptrdiff_t(bitmap.rows - 1);
    // Each target pixel averages the source box [x0, x1) by [y0, y1), which holds at least one
    // source pixel. For a strike 136 pixels wide shrunk to 34, target column 1 averages source
    // columns 4 to 7.
    for (int y = 0; y < image.Height; ++y) {
        const int y0 = y * sourceHeight / image.Height;
        const int y1 = std::max(y0 + 1, (y + 1) * sourceHeight / image.Height);
        for (int x = 0; x < image.Width; ++x) {
            const int x0 = x * sourceWidth / image.Width;
            const int x1 = std::max(x0 + 1, (x + 1) * sourceWidth / image.Width);
            std::uint64_t sum[4] = {};
            for (int sy = y0; sy < y1; ++sy) {
                const unsigned char* row = top + pitch * sy;
                for (int sx = x0; sx < x1; ++sx)
                    for (int k = 0; k < 4; ++k) sum[k] += row[4 * sx + k];
            }
            const std::uint64_t n = std::uint64_t(y1 - y0) * std::uint64_t(x1 - x0);
            // The mean alpha, rounded; when it is 0 the colour stays 0, which also keeps the
            // division below from meeting a zero alpha sum.
            const std::uint64_t alpha = (sum[3] + n / 2) / n;
            const std::size_t at = std::size_t(y) * std::size_t(image.Width) + std::size_t(x);
            image.Coverage[at] = std::uint8_t(alpha);
            if (alpha == 0) continue;
            // Premultiplied sums over the alpha sum give the straight colour.
            const auto straight = [&](int k) {
                // A premultiplied blue sum of 200 over an alpha sum of 400 gives (51000 + 200) /
                // 400 = 128; the bytes are blue, green, red, alpha, so k = 2 is red and lands in
                // the top byte of 0xRRGGBB.
                return std::min<std::uint64_t>(255, (sum[k] * 255 + sum[3] / 2) / sum[3]);
            };
            image.Colour[at] = std::uint32_t(straight(2) << 16 | straight(1) << 8 | straight(0));
        }
    }
    return image;
}

} // namespace

// One process-wide mutex guards the FreeType and fontconfig calls and the faces' caches. It is not
// recursive: code that holds it, such as InstalledFontFamilies calling Match or FallbackFor
// calling FindFallbackFace, must call only functions that do not take it again.
std::mutex& FontLock() {
    static std::mutex lock;
    return lock;
}

// The pixel size is at least 1, so setting the size and the strike scale never see zero; the fast
// advance table and the kFastRange-squared kerning table start all unknown. Throws
// std::runtime_error for a file that cannot be read or scaled.
TFreeTypeFace::TFreeTypeFace(const TFaceFile& file, const TFontRequest& request)
    : FFile(file), FRequest(request), FPixels(std::max(1, PointsToPixels(request.PointSize))),
      FFastAdvance(UnknownTable(kFastRange, kUnknown)),
      FFastKerning(UnknownTable(kFastRange * kFastRange, kUnknown)) {
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), file.File.c_str(), file.Index, &face) != 0)
        throw std::runtime_error("The font file \"" + file.File + "\" cannot be read");
    FFace.reset(face);
    if (!FT_IS_SCALABLE(face)) {
        // Text is drawn at any size, so only outline faces will do, and faces of colour bitmaps
        // (emoji), which are scaled from their largest strike.
        if (!FT_HAS_COLOR(face) || face->num_fixed_sizes <= 0)
            throw std::runtime_error("The font file \"" + file.File + "\" cannot be scaled");
        // The largest strike is chosen so that scaling mostly shrinks. y_ppem is in 1/64 pixels,
        // so at 16 pixels from a 136-pixel strike the scale is 1024 / 8704, which is 16/136.
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (face->available_sizes[i].y_ppem > face->available_sizes[best].y_ppem) best = i;
        if (FT_Select_Size(face, best) != 0 || face->available_sizes[best].y_ppem <= 0)
            throw std::runtime_error("The font file \"" + file.File + "\" cannot be scaled");
        FBitmapScale = FPixels * 64.0 / double(face->available_sizes[best].y_ppem);
        FStyle = face->style_name ? face->style_name : "";
        // The strike's metrics are in 1/64 pixels of the strike; dividing by 64 and applying the
        // scale gives pixels at the requested size.
        FAscent = int(std::lround(double(face->size->metrics.ascender) / 64.0 * FBitmapScale));
        FDescent = int(std::lround(double(-face->size->metrics.descender) / 64.0 * FBitmapScale));
        return;
    }
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(FPixels)) != 0)
        throw std::runtime_error("The font file \"" + file.File + "\" cannot be scaled");
    if (face->style_name) FStyle = face->style_name;
    // The matched pattern claims the requested style even when fontconfig had to fake it, so
    // the face file itself says whether it is bold or italic.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // A weight class of 600 or more counts as bold. Embolden and slant are synthesised in Render
    // only when the request asks for a style the file lacks.
    const bool fileBold = (face->style_flags & FT_STYLE_FLAG_BOLD) || (os2 && os2->usWeightClass >= 600);
    const bool fileItalic = face->style_flags & FT_STYLE_FLAG_ITALIC;
    FEmbolden = request.Bold && !fileBold;
    FSlant = request.Italic && !fileItalic;
    FBold = fileBold || FEmbolden;
    FItalic = fileItalic || FSlant;
    FHasKerning = FT_HAS_KERNING(face);
    FCoversAscii = true;
    // True only when every printable ASCII character from space to tilde maps to a glyph; one
    // missing character makes it false.
    for (char32_t c = 0x20; c < 0x7F; ++c) FCoversAscii = FCoversAscii && FT_Get_Char_Index(face, c) != 0;
    // Windows takes ascent and descent from the OS/2 table's Windows metrics, or from the
    // horizontal header when those are zero, and rounds each on its own.
    FT_Long ascent = face->ascender, descent = -face->descender;
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // Rounding each side on its own can differ from rounding their sum: with usWinAscent 1854,
    // usWinDescent 434, a 2048-unit em and 16 pixels, this gives 14 + 3 = 17, where the total
    // 17.875 would round to 18.
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    } else if (hhea) {
        ascent = hhea->Ascender;
        descent = -hhea->Descender;
    }
    const FT_Fixed scale = face->size->metrics.y_scale;
    FAscent = ScaledPixels(ascent, scale);
    FDescent = ScaledPixels(descent, scale);
}

TFreeTypeFace::~TFreeTypeFace() {
    // The shaping font exists only once ShapingFont has run, and it is destroyed through the
    // function saved then; the FreeType face goes afterwards with the members.
    if (FShapingFont) FDestroyShapingFont(FShapingFont);
}

unsigned TFreeTypeFace::GlyphIndex(char32_t c) {
    std::lock_guard lock(FontLock());
    // 0 means that the face has no glyph for the character.
    return FT_Get_Char_Index(FFace.get(), c);
}

// Adds each character's advance plus the kerning with the next one: "AV" is Advance(A) +
// Kerning(A, V) + Advance(V). Empty text gives 0.
int TFreeTypeFace::Width(std::u32string_view text) {
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        width += Advance(text[i]);
        if (i + 1 < text.size()) width += Kerning(text[i], text[i + 1]);
    }
    return width;
}

// Taken when the fast table has no entry yet. The advance comes from the cached rendering, and
// only characters below kFastRange are recorded in the fast table.
int TFreeTypeFace::SlowAdvance(char32_t c) {
    const int advance = LoadChar(c).Advance;
    if (c < kFastRange) FFastAdvance[c].store(advance, std::memory_order_relaxed);
    return advance;
}

int TFreeTypeFace::SlowKerning(char32_t left, char32_t right) {
    const int kerning = LookUpKerning(left, right);
    // The table is indexed left * kFastRange + right, so both characters must be below the range.
    if (left < kFastRange && right < kFastRange)
        FFastKerning[left * kFastRange + right].store(kerning, std::memory_order_relaxed);
    return kerning;
}

int TFreeTypeFace::LookUpKerning(char32_t left, char32_t right) {
    std::lock_guard lock(FontLock());
    // Layout asks for the same pairs over and over; FreeType's lookup is comparatively slow.
    const std::uint64_t pair = std::uint64_t(left) << 32 | right;
    if (auto it = FKerning.find(pair); it != FKerning.end()) return it->second;
    FT_Vector delta{};
    FT_Get_Kerning(FFace.get(), FT_Get_Char_Index(FFace.get(), left), FT_Get_Char_Index(FFace.get(), right),
                   FT_KERNING_DEFAULT, &delta);
    // The delta is in 1/64 pixels and is rounded halves up; a pair the face does not kern gives 0.
    return FKerning.emplace(pair, int((delta.x + 32) >> 6)).first->second;
}

const TFreeTypeFace::TCachedGlyph& TFreeTypeFace::LoadChar(char32_t c) {
    std::lock_guard lock(FontLock());
    if (auto it = FGlyphs.find(c); it != FGlyphs.end()) return it->second;
    // Looks up by character and renders the glyph without colour, so a character the face lacks
    // gets glyph 0's image and advance.
    return FGlyphs.emplace(c, Render(FT_Get_Char_Index(FFace.get(), c), 0)).first->second;
}

const TGlyphImage& TFreeTypeFace::GlyphById(unsigned glyph) {
    std::lock_guard lock(FontLock());
    if (auto it = FGlyphsById.find(glyph); it != FGlyphsById.end()) return it->second;
    // Cached by glyph index, as shaping hands them out, apart from LoadChar's cache; a colour face
    // loads with FT_LOAD_COLOR so that its BGRA strikes come back.
    return FGlyphsById.emplace(glyph, Render(glyph, Colour() ? FT_LOAD_COLOR : 0).Image).first->second;
}

TFreeTypeFace::TCachedGlyph TFreeTypeFace::Render(FT_UInt index, FT_Int32 extraFlags) {
    TCachedGlyph glyph;
    // A colour face keeps only BGRA results: anything else leaves an empty image with advance 0.
    if (Colour()) {
        if (FT_Load_Glyph(FFace.get(), index, FT_LOAD_DEFAULT | extraFlags) == 0 &&
            FFace->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
            glyph.Advance = int(std::lround(double(FFace->glyph->advance.x) / 64.0 * FBitmapScale));
            glyph.Image = ScaledColourOf(*FFace->glyph, FBitmapScale);
        }
        return glyph;
    }
    // Embedded bitmaps are skipped: they come in other pixel modes and at fixed sizes only.
    if (FT_Load_Glyph(FFace.get(), index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | extraFlags) == 0) {
        FT_GlyphSlot slot = FFace->glyph;
        // Synthesis runs before the advance is read, so emboldening also widens the advance.
        if (FEmbolden) FT_GlyphSlot_Embolden(slot);
        if (FSlant) FT_GlyphSlot_Oblique(slot);
        glyph.Advance = int((slot->advance.x + 32) >> 6);
        // Only anti-aliased grey coverage is kept; in any other pixel mode the image stays empty
        // but the advance still counts.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 &&
            slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
            glyph.Image = CoverageOf(*slot);
    }
    return glyph;
}

hb_font_t* TFreeTypeFace::ShapingFont(const TShapingLibraries& hb) {
    if (FShapingFont) return FShapingFont;
    // The HarfBuzz face references the FreeType face, and the font holds its own reference to the
    // HarfBuzz face, so the local one is released at once.
    hb_face_t* face = hb.hb_ft_face_create_referenced(FFace.get());
    FShapingFont = hb.hb_font_create(face);
    hb.hb_face_destroy(face);
    // HarfBuzz's own metrics, unhinted, at the face's size in 1/64 pixels: positions add up
    // exactly, and a colour face's strike size does not matter.
    hb.hb_ot_font_set_funcs(FShapingFont);
    // At 16 pixels the scale is 1024 units per em, which puts HarfBuzz's positions and advances in
    // 1/64 pixels, as TShapedGlyph holds them.
    hb.hb_font_set_scale(FShapingFont, FPixels * 64, FPixels * 64);
    FDestroyShapingFont = hb.hb_font_destroy;
    return FShapingFont;
}

TFreeTypeFace* TFreeTypeFace::FallbackFor(char32_t c, bool preferColour) {
    std::lock_guard lock(FontLock());
    // Code points stay below 0x110000, so the top bit is free to mark the colour preference. Null
    // results are cached too, so a character no face has is searched for only once.
    const char32_t key = c | (preferColour ? 0x80000000u : 0);
    if (auto it = FFallbacks.find(key); it != FFallbacks.end()) return it->second;
    return FFallbacks
        .emplace(key, FindFallbackFace(FRequest, FFile.File, std::u32string_view(&c, 1), preferColour))
        .first->second;
}

// One face that has every character of a cluster, cached by the whole string; colour faces are not
// preferred here.
TFreeTypeFace* TFreeTypeFace::FallbackForAll(std::u32string_view characters) {
    std::lock_guard lock(FontLock());
    std::u32string key(characters);
    if (auto it = FClusterFallbacks.find(key); it != FClusterFallbacks.end()) return it->second;
    return FClusterFallbacks
        .emplace(std::move(key), FindFallbackFace(FRequest, FFile.File, characters, false))
        .first->second;
}

namespace {

// Windows family names and the metric-compatible families that fontconfig substitutes for them.
const std::pair<const char*, const char*> kMetricAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

// Callers hold FontLock.
std::unique_ptr<TFreeTypeFace> LoadFace(const TFontRequest& request) {
    // Both matching and opening can throw std::runtime_error.
    return std::make_unique<TFreeTypeFace>(Match(request), request);
}

} // namespace

int PointsToPixels(int points) {
    // Points at 96 pixels per inch, rounded halves up by adding 36, half of 72: 12 points give
    // (1152 + 36) / 72 = 16, and 11 points give 1092 / 72 = 15.
    return (points * 96 + 36) / 72;
}

std::vector<std::string> InstalledFontFamilies() {
    std::vector<std::string> families;
    std::lock_guard lock(FontLock());
    // Only outline fonts: the programs draw text at any size.
    FcPattern* pattern = FcPatternBuild(nullptr, FC_SCALABLE, FcTypeBool, FcTrue, nullptr);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            families.emplace_back(reinterpret_cast<char*>(family));
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // Settings written on Windows name its fonts; offer those names where they resolve to the
    // installed look-alike, so that the lists can select them.
    for (const auto& [alias, family] : kMetricAliases)
        if (std::find(families.begin(), families.end(), family) != families.end() &&
            Match({alias, 12, false, false}).Family == family)
            families.emplace_back(alias);
    // Sorted without regard to case; among names that differ only in case, one is kept.
    std::sort(families.begin(), families.end(), LessIgnoringCase);
    families.erase(std::unique(families.begin(), families.end(), SameIgnoringCase), families.end());
    return families;
}

// Faces are shared and never evicted. The key holds the requested family name and the pixel size,
// so point sizes that round to the same pixels share a face, and a family and its alias get
// separate faces. A load that throws caches nothing.
std::shared_ptr<TFontFace> OpenFont(const TFontRequest& request) {
    using TKey = std::tuple<std::string, int, bool, bool>;
    static std::map<TKey, std::shared_ptr<TFontFace>> cache;
    const TKey key{request.Family, std::max(1, PointsToPixels(request.PointSize)), request.Bold,
                   request.Italic};
    std::lock_guard lock(FontLock());
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    return cache.emplace(key, LoadFace(request)).first->second;
}

// A new face that only the caller owns; the lock is still needed because fontconfig and FreeType
// are called.
std::unique_ptr<TFontFace> LoadFont(const TFontRequest& request) {
    std::lock_guard lock(FontLock());
    return LoadFace(request);
}

} // namespace platform
