// TPixelGraphic: mapping colours to its palette's indices through its own nearest-colour search.
#include "pgraphic/PixelGraphic.h"
#include "src/NearestColorSearch.h"

namespace pg {

TNearestPalette TPixelGraphic::NearestPalette() const {
    return {FPalette, FPaletteIdent, FUseColorCache, FRGBWeighting};
}

int TPixelGraphic::Brightness(TRGB Color) const {
    return pg::Brightness(Color, FRGBWeighting);
}

std::uint32_t TPixelGraphic::GetNearestIndex(TRGB Color) {
    return FNearest->Find(Color, NearestPalette());
}

void TPixelGraphic::FreeColorCache() {
    FNearest->FreeCache();
}

} // namespace pg
