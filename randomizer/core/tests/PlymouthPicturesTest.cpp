// The pictures of the Plymouth theme ("/AUTO --plymouth DIR"): the installed logos widened twice
// across, nothing else written, and the earlier pictures kept when writing fails.
#include "FormFixture.h"
#include "randomizer/CommandLine.h"

namespace zephrix::test {
namespace {

// Every pixel of `picture` is the pixel of `logo` (320 x 400) at half its x.
void ExpectWidenedTwice(const std::string& pictureFile, const std::string& logoFile,
                        const std::string& what) {
    pg::TPixelGraphic picture, logo;
    picture.LoadFromFile(pictureFile);
    logo.LoadFromFile(logoFile);
    ASSERT_EQ(picture.Width(), 640) << what;
    ASSERT_EQ(picture.Height(), 400) << what;
    int differing = 0;
    // Column x of the picture is compared with column x / 2 of the logo, so columns 0 and 1 both
    // show logo column 0. Differing pixels are counted rather than stopping at the first one.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            differing += picture.GetPixelColor(x, y) != logo.GetPixelColor(x / 2, y);
    EXPECT_EQ(differing, 0) << what;
}

struct TPictureCase {
    const char* Name;
    std::string Settings;
    // The installed logo file each picture must show.
    const char* First;
    const char* Second;
};

TEST_F(FormTest, PlymouthPicturesAreTheInstalledLogosWidenedTwice) {
    WritePicture(Prog("picture.bmp"), 640, 400);
    const std::string picture = Prog("picture.bmp");
    const TPictureCase cases[] = {
        {"single colours", "", "logow.sys", "logos.sys"},
        {"gradients", "[First Logo]\nBackground=1\nEffect=2\n[Last Logo]\nBackground=1\n", "logow.sys",
         "logos.sys"},
        {"pictures",
         "[First Logo]\nBackground=2\nBitmap=" + picture + "\n[Last Logo]\nBackground=2\nBitmap=" + picture,
         "logow.sys", "logos.sys"},
        {"only the first logo", "[General]\nOnly One=1\n", "logow.sys", "logow.sys"},
        {"only the second logo", "[General]\nOnly One=2\n[Last Logo]\nBackground=1\n", "logos.sys",
         "logos.sys"},
    };
    const std::string pictures = (Root / "plymouth").string();
    for (const TPictureCase& c : cases) {
        Write(Prog("zephrix.INI"), c.Settings);
        // Each case starts from an empty Windows folder, so only this case's logos are installed.
        fs::remove_all(Root / "win");
        fs::create_directories(Root / "win");
        // The plain automatic run installs the logos that the pictures will later be checked
        // against.
        CreatedForm({"/AUTO"});
        fs::remove_all(Root / "installed");
        // Moves the installed logos aside and leaves an empty Windows folder in their place.
        fs::rename(Root / "win", Root / "installed");
        fs::create_directories(Root / "win");
        Write(Win("logow.sys"), "old w");

        CreatedForm({"/AUTO", "--plymouth", pictures});
        // Both automatic runs in this case, the install and the Plymouth run, end the program once
        // each.
        EXPECT_EQ(Terminations, 2) << c.Name;
        Terminations = 0;
        // In one-logo mode both pictures show the same installed logo, as the case table's last
        // two rows expect.
        ExpectWidenedTwice(pictures + "/logow.png", (Root / "installed" / c.First).string(),
                           std::string(c.Name) + ": logow.png");
        ExpectWidenedTwice(pictures + "/logos.png", (Root / "installed" / c.Second).string(),
                           std::string(c.Name) + ": logos.png");
        // Only the two pictures: no logo file, no backup.
        EXPECT_EQ(std::distance(fs::directory_iterator(pictures), {}), 2) << c.Name;
        EXPECT_EQ(Read(Win("logow.sys")), "old w") << c.Name;
        EXPECT_EQ(std::distance(fs::directory_iterator(Root / "win"), {}), 1) << c.Name;
        EXPECT_FALSE(fs::exists(Prog("logow.sys"))) << c.Name;
    }
    // No case may show a message box.
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(FormTest, PlymouthPicturesNeedNoWindowsFolder) {
    ::setenv("WINDIR", (Root / "no-windows").c_str(), 1);
    CreatedForm({"/AUTO", "--plymouth", (Root / "new" / "plymouth").string()});
    EXPECT_TRUE(fs::exists(Root / "new" / "plymouth" / "logos.png"));
    EXPECT_FALSE(fs::exists(Root / "no-windows"));
}

TEST_F(FormTest, AFailedPictureWriteKeepsTheEarlierPictures) {
    const std::string pictures = (Root / "plymouth").string();
    CreatedForm({"/AUTO", "--plymouth", pictures});
    const std::string first = Read(pictures + "/logow.png"), second = Read(pictures + "/logos.png");
    // New colours make the next run write different pictures, so any partly written file would
    // show up in the comparisons below.
    Write(Prog("zephrix.INI"), "[First Logo]\nColor1=255\n[Last Logo]\nColor1=65280\n");
    {
        // Room for no more than a picture's header and palette, as on a full disk.
        const TFileSizeLimit limit(1000);
        EXPECT_THROW(CreatedForm({"/AUTO", "--plymouth", pictures}), std::exception);
    }
    // Both earlier pictures survive byte for byte when the new writes fail.
    EXPECT_TRUE(Read(pictures + "/logow.png") == first);
    EXPECT_TRUE(Read(pictures + "/logos.png") == second);
    EXPECT_EQ(std::distance(fs::directory_iterator(pictures), {}), 2) << "a temporary file was left";

    // A folder that cannot be made is reported the same way.
    Write(Prog("not-a-folder"), "");
    EXPECT_THROW(CreatedForm({"/AUTO", "--plymouth", Prog("not-a-folder")}), std::exception);
}

TEST(CommandLine, PlymouthFolderFollowsTheAutomaticSwitch) {
    struct TCase {
        std::vector<std::string> Arguments;
        bool Automatic;
        std::optional<std::string> Folder;
    };
    // Only a first argument of /AUTO, in any case, turns on automatic mode, and --plymouth counts
    // only right after it. The folder gets a trailing slash, a relative folder is made absolute
    // against the current path, and arguments after the folder are ignored.
    const TCase cases[] = {
        {{}, false, std::nullopt},
        {{"/auto"}, true, std::nullopt},
        {{"/AUTO", "--plymouth", "/var/lib/zephrix/plymouth"}, true, "/var/lib/zephrix/plymouth/"},
        {{"/Auto", "--plymouth", "pictures/", "ignored"}, true, (fs::current_path() / "pictures/").string()},
        {{"/AUTO", "ignored", "--plymouth", "x"}, true, std::nullopt},
        {{"-AUTO", "--plymouth", "x"}, false, std::nullopt},
    };
    for (const TCase& c : cases) {
        const TCommandLine line = ParseCommandLine(c.Arguments);
        EXPECT_EQ(line.Automatic, c.Automatic) << testing::PrintToString(c.Arguments);
        EXPECT_EQ(line.PlymouthFolder, c.Folder) << testing::PrintToString(c.Arguments);
    }
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"/AUTO", "--plymouth"}, {"/AUTO", "--plymouth", ""}, {"--plymouth", "x"}})
        EXPECT_THROW(ParseCommandLine(wrong), ECommandLineError) << testing::PrintToString(wrong);
}

} // namespace
} // namespace zephrix::test
