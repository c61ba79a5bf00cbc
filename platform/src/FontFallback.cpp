// Faces for characters the chosen face lacks: fontconfig's order of the installed faces for the
// chosen family and style, searched by coverage, as desktop text does it.
#include "FreeTypeFace.h"

#include <fontconfig/fontconfig.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace platform {
namespace {

struct TCharsetDeleter {
    void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};

struct TCandidate {
    TFaceFile File;
    std::unique_ptr<FcCharSet, TCharsetDeleter> Charset;
    bool Colour = false;
};

// Every installed face in the order fontconfig prefers them for the request; faces that add no
// characters to those before them are left out.
std::vector<TCandidate> SortedCandidates(const TFontRequest& request) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.Family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    std::vector<TCandidate> candidates;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* text = nullptr;
        FcCharSet* charset = nullptr;
        FcBool outline = FcFalse, colour = FcFalse;
        FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
        FcPatternGetBool(font, FC_COLOR, 0, &colour);
        // Text is drawn at any size: outlines, or colour bitmaps that are scaled.
        if ((!outline && !colour) || FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
            FcPatternGetString(font, FC_FILE, 0, &text) != FcResultMatch)
            continue;
        TCandidate candidate;
        candidate.File.File = reinterpret_cast<char*>(text);
        if (FcPatternGetString(font, FC_FAMILY, 0, &text) == FcResultMatch)
            candidate.File.Family = reinterpret_cast<char*>(text);
        FcPatternGetInteger(font, FC_INDEX, 0, &candidate.File.Index);
        candidate.Charset.reset(FcCharSetCopy(charset));
        candidate.Colour = colour;
        candidates.push_back(std::move(candidate));
    }
    if (set) FcFontSetDestroy(set);
    return candidates;
}

const std::vector<TCandidate>& CandidatesFor(const TFontRequest& request) {
    using TKey = std::tuple<std::string, bool, bool>;
    static std::map<TKey, std::vector<TCandidate>> lists;
    const TKey key{request.Family, request.Bold, request.Italic};
    if (auto it = lists.find(key); it != lists.end()) return it->second;
    return lists.emplace(key, SortedCandidates(request)).first->second;
}

// Fallback faces are opened once per process and shared by every face that falls back to them;
// null for a file that cannot be used.
TFreeTypeFace* OpenShared(const TFaceFile& file, const TFontRequest& request) {
    using TKey = std::tuple<std::string, int, int, bool, bool>;
    static std::map<TKey, std::unique_ptr<TFreeTypeFace>> faces;
    const TKey key{file.File, file.Index, PointsToPixels(request.PointSize), request.Bold, request.Italic};
    if (auto it = faces.find(key); it != faces.end()) return it->second.get();
    std::unique_ptr<TFreeTypeFace> face;
    try {
        face = std::make_unique<TFreeTypeFace>(file, request);
    } catch (const std::runtime_error&) {
        // A broken or unscalable file is passed over; the next candidate may do.
    }
    return faces.emplace(key, std::move(face)).first->second.get();
}

} // namespace

TFreeTypeFace* FindFallbackFace(const TFontRequest& request, const std::string& exceptFile,
                                std::u32string_view characters, bool preferColour) {
    const auto hasAll = [&](const TCandidate& candidate) {
        for (char32_t c : characters)
            if (!FcCharSetHasChar(candidate.Charset.get(), c)) return false;
        return true;
    };
    for (const bool colourOnly : {preferColour, false}) {
        for (const TCandidate& candidate : CandidatesFor(request)) {
            if (candidate.File.File == exceptFile || (colourOnly && !candidate.Colour) || !hasAll(candidate))
                continue;
            if (TFreeTypeFace* face = OpenShared(candidate.File, request)) return face;
        }
    }
    return nullptr;
}

} // namespace platform
