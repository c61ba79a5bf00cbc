// Which files count as a whole bitmap, the only thing a backup may be.
#include "randomizer/LogoFile.h"

#include "FormFixture.h"

namespace zephrix::test {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST_F(FormTest, OnlyAWholeBitmapCountsAsOne) {
    TfmZephrix& form = CreatedForm();
    form.InstallLogos();
    const std::string logo = Read(Win("logow.sys")); // 8 bits, as the system's logos are
    pg::TPixelGraphic picture;
    picture.SetSize(8, 4, pg::pf24Bit);
    platform::TMemoryStream png;
    picture.SaveToStreamAs(png, "png");
    const std::pair<const char*, std::string> cases[] = {
        {"an installed logo", logo},
        {"a 24-bit bitmap", Bitmap()},
        {"a logo cut by its last byte", logo.substr(0, logo.size() - 1)},
        {"a logo cut after its palette", logo.substr(0, 54 + 1024)},
        {"the file header alone", logo.substr(0, 14)},
        {"a text", "not a picture"},
        {"a PNG picture", std::string(png.Bytes().begin(), png.Bytes().end())},
        {"nothing", ""},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_EQ(IsWholeBitmap(Bytes(bytes)), name == cases[0].first || name == cases[1].first) << name;
}

} // namespace
} // namespace zephrix::test
