// TfmZephrix: the pictures of the Plymouth theme, the logos as installed, widened back to 640 x 400.
#include "pgraphic/CodecSettings.h"
#include "platform/ReplacingFileStream.h"
#include "randomizer/MainForm.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

namespace zephrix {
namespace {

// Each stored pixel twice across, as the system showed a 320 x 400 logo file on its 640 x 400 screen.
std::unique_ptr<pg::TPixelGraphic> WidenedTwice(const pg::TPixelGraphic& reduced) {
    auto result = std::make_unique<pg::TPixelGraphic>();
    pg::TPixelGraphic& widened = *result;
    widened.SetSize(reduced.Width() * 2, reduced.Height(), pg::pf8Bit);
    widened.AssignPalette(reduced);
    for (std::int32_t y = 0; y < reduced.Height(); ++y) {
        const std::uint8_t* source = reduced.ScanLine(y);
        std::uint8_t* target = widened.ScanLine(y);
        for (std::int32_t x = 0; x < reduced.Width(); ++x) target[2 * x] = target[2 * x + 1] = source[x];
    }
    return result;
}

std::unique_ptr<platform::TReplacingFileStream> WritePicture(pg::TPixelGraphic& picture,
                                                             const std::string& name) {
    auto file = std::make_unique<platform::TReplacingFileStream>(name);
    // Stored, not compressed: the pictures are made at every boot and read once at shutdown, and
    // compressing them, even at zlib's fastest level, added a quarter to a run with a picture
    // background to save 160 KB.
    pg::TCodecSettings settings = pg::TCodecSettings::Defaults();
    settings.PNGCompressionLevel = 0;
    picture.SaveToStreamAs(*file, "png", settings);
    return file;
}

} // namespace

void TfmZephrix::InstallPlymouthPictures(const std::string& Folder) {
    // In one-logo mode both pictures are the one logo, so that the theme shows it throughout.
    const pg::TPixelGraphic& first = cbOnlyLast.Checked() ? *LastLogo : *FirstLogo;
    const pg::TPixelGraphic& second = cbOnlyFirst.Checked() ? *FirstLogo : *LastLogo;
    const auto firstPicture = WidenedTwice(*ReducedLogo(first));
    const auto secondPicture = &second == &first ? nullptr : WidenedTwice(*ReducedLogo(second));
    std::error_code ignored;
    std::filesystem::create_directories(Folder, ignored);
    // Both are written in full before either replaces its old picture: a failed write keeps the pair.
    auto logow = WritePicture(*firstPicture, Folder + "logow.png");
    auto logos = WritePicture(secondPicture ? *secondPicture : *firstPicture, Folder + "logos.png");
    logow->Commit();
    logos->Commit();
}

} // namespace zephrix
