// Reading pictures for showing at the size the view needs.
#include "pgraphic/view/ShowingRead.h"

namespace pg::view {

// Makes a new picture and gives it the shown size only when Shown is not empty, so an empty size
// leaves the size unset. The shown size is set before LoadFromFile reads the file.
std::unique_ptr<TPixelGraphic> ReadForShowing(const std::string& File, QSize Shown,
                                              const TCodecSettings& Settings) {
    auto picture = std::make_unique<TPixelGraphic>();
    if (!Shown.isEmpty()) picture->SetShownSize(Shown.width(), Shown.height());
    picture->LoadFromFile(File, Settings);
    return picture;
}

// True only when the picture was read smaller than its full size in some direction and is to be
// shown larger than it was read. For example, Read 160x100, Full 640x400 and Shown 320x200 give
// true, while Read equal to Full gives false for any Shown.
bool NeedsFinerReading(QSize Read, QSize Full, QSize Shown) {
    const bool reduced = Read.width() < Full.width() || Read.height() < Full.height();
    return reduced && (Shown.width() > Read.width() || Shown.height() > Read.height());
}

} // namespace pg::view
