// A program linked to the shared library: the settings it changes, the message-box handler it
// installs and the error types it catches are the library's own, not copies that the library
// never sees.
#include "pgraphic/Exceptions.h"
#include "pgraphic/FileFormat.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/MessageBox.h"
#include "platform/Stream.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string FirstBytes(const platform::TMemoryStream& stream, std::size_t count) {
    const auto& bytes = stream.Bytes();
    return std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(count, bytes.size())));
}

TEST(SharedLibrary, ASettingTheProgramChangesIsTheOneTheWriterUses) {
    for (const bool binary : {true, false}) {
        pg::PGPxMBinary = binary;
        pg::TPixelGraphic image;
        image.SetSize(2, 1, pg::pf24Bit);
        platform::TMemoryStream out;
        image.SaveToStreamAs(out, "ppm");
        EXPECT_EQ(FirstBytes(out, 2), binary ? "P6" : "P3");
    }
}

TEST(SharedLibrary, TheProgramsMessageBoxHandlerShowsTheLibrarysWarning) {
    std::vector<std::string> shown;
    platform::TScopedMessageBoxHandler recorder([&](const platform::TMessageBoxRequest& request) {
        shown.push_back(request.Text);
        return platform::TModalResult::mrOK;
    });
    // JPEG holds no black-and-white pictures: saving one converts it, and says so first.
    pg::TPixelGraphic image;
    image.SetSize(8, 8, pg::pf1Bit);
    image.SetPaletteIdent(pg::pBlackWhite);
    image.SetSaveColorResWarningAction(pg::pgwaOKBox);
    platform::TMemoryStream out;
    image.SaveToStreamAs(out, "jpg");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("black"), std::string::npos) << shown[0];
    EXPECT_EQ(FirstBytes(out, 2), "\xFF\xD8");
}

TEST(SharedLibrary, TheLibrarysErrorsAreCaughtByTheirTypes) {
    pg::TPixelGraphic image;
    platform::TMemoryStream notAPicture(
        std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    EXPECT_THROW(image.LoadIndexFromStream(notAPicture, "bmp", 0), pg::EPGUnknownFileFormat);
    EXPECT_THROW(image.LoadFromFile("/nonexistent-folder/picture.bmp"), platform::EFOpenError);
    image.SetSize(1, 1, pg::pf24Bit);
    image.SetRangeCheck(true);
    EXPECT_THROW(image.SetPixel(5, 5, 0), pg::EPixelGraphic);
}

} // namespace
