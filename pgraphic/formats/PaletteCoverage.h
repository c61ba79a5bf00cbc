// Palette images whose pixels use indices beyond the palette the file gave them.
#pragma once

namespace pg {

class TPixelGraphic;

// Extends a palette image's palette with black entries until it covers the highest index its
// pixels use, so that no pixel indexes past it (a file's colour map may be missing entries, or its
// pixels may use indices the map does not have). Images without a palette are left alone.
void CoverPaletteIndices(TPixelGraphic& image);

// Covers the image's palette indices when the scope ends, also when a read fails half way: the
// rows read so far stay in the image.
class TPaletteCoverageScope {
public:
    explicit TPaletteCoverageScope(TPixelGraphic& image) : FImage(image) {}
    ~TPaletteCoverageScope() { CoverPaletteIndices(FImage); }
    TPaletteCoverageScope(const TPaletteCoverageScope&) = delete;
    TPaletteCoverageScope& operator=(const TPaletteCoverageScope&) = delete;

private:
    TPixelGraphic& FImage;
};

} // namespace pg
