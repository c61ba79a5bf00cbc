// Pins the installed logo files, byte for byte, for a set of settings (backgrounds, fonts, effects,
// one-logo mode), so that a faster reduction cannot change what the system shows.
#include "FormFixture.h"
#include "pgraphic/PixelGraphic.h"

#include <cstdio>

namespace zephrix::test {
namespace {

std::string HashOf(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) h = (h ^ std::uint8_t(c)) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

struct TLogoCase {
    const char* Name;
    std::string Settings;
    const char* First; // hash of logow.sys, or empty when it must not be written
    const char* Last;
};

TEST_F(FormTest, InstalledLogosKeepTheirExactBytes) {
    WritePicture(Prog("picture.bmp"), 640, 400);
    WritePicture(Prog("large.bmp"), 1000, 750);
    const std::string picture = Prog("picture.bmp"), large = Prog("large.bmp");
    const TLogoCase cases[] = {
        {"defaults", "", "d3be3e653a15c383", "ac4ef83e9a3180fe"},
        {"gradients, 3D, bold, italic, other faces",
         "[First Logo]\nBackground=1\nEffect=2\nBold=1\nSize=36\nPosition=0\nFont=Courier New\n"
         "[Last Logo]\nBackground=1\nEffect=0\nItalic=1\nPosition=2\nFont=Liberation Serif\n"
         "Line=Short\n",
         "94d27b845ece71db", "d572d23dbf44af18"},
        {"pictures",
         "[First Logo]\nBackground=2\nBitmap=" + picture + "\n[Last Logo]\nBackground=2\nBitmap=" + large +
             "\nEffect=2\nSize=72\n",
         "372a50cabbed1a29", "d48886a789b0b045"},
        {"one logo with both texts, a system colour",
         "[General]\nOnly One=1\n[First Logo]\nTextColor=" + std::to_string(0x80000008u) +
             "\nBackground=2\nBitmap=" + picture + "\n",
         "e5d68b391a5edc79", nullptr},
    };
    for (const TLogoCase& c : cases) {
        fs::remove(Win("logow.sys"));
        fs::remove(Win("logos.sys"));
        Write(Prog("zephrix.INI"), c.Settings);
        CreatedForm({"/AUTO"});
        EXPECT_EQ(HashOf(Read(Win("logow.sys"))), c.First) << c.Name << ": logow.sys";
        if (c.Last)
            EXPECT_EQ(HashOf(Read(Win("logos.sys"))), c.Last) << c.Name << ": logos.sys";
        else
            EXPECT_FALSE(fs::exists(Win("logos.sys"))) << c.Name;
    }
}

} // namespace
} // namespace zephrix::test
