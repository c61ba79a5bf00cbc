// Installing the logos, the one-time backups and the Startup shortcut.
#include "FormFixture.h"
#include "pgraphic/PixelGraphic.h"

#include <cstdlib>

namespace zephrix::test {
namespace {

// Within `tolerance` in every channel: the palette of a reduced logo holds only nearby colours.
bool Near(pg::TRGB a, pg::TRGB b, int tolerance) {
    auto near = [&](int x, int y) { return std::abs(x - y) <= tolerance; };
    return near(pg::GetRValue(a), pg::GetRValue(b)) && near(pg::GetGValue(a), pg::GetGValue(b)) &&
           near(pg::GetBValue(a), pg::GetBValue(b));
}

TEST_F(FormTest, InstallsTwoLogoFilesOfTheSystemFormat) {
    TfmZephrix& form = CreatedForm();
    form.InstallLogos();
    // The first logo's default background is teal, the last one's black: each lands in its file.
    const std::pair<const char*, pg::TRGB> logos[] = {{"logow.sys", pg::RGB(0, 128, 128)},
                                                      {"logos.sys", pg::RGB(0, 0, 0)}};
    for (const auto& [name, background] : logos) {
        const std::string bytes = Read(Win(name));
        ASSERT_EQ(bytes.size(), 129078u) << name;
        pg::TPixelGraphic logo;
        logo.LoadFromFile(Win(name).c_str());
        EXPECT_EQ(logo.Width(), 320);
        EXPECT_EQ(logo.Height(), 400);
        EXPECT_EQ(logo.PixelFormat(), pg::pf8Bit);
        EXPECT_EQ(logo.PaletteCount(), 256);
        for (const pg::TRGB corner : {logo.GetPixelColor(0, 0), logo.GetPixelColor(319, 399)})
            EXPECT_TRUE(Near(corner, background, 8)) << name << " " << std::hex << corner;
    }
    EXPECT_FALSE(fs::exists(Win("logow.bmp")));
    EXPECT_FALSE(fs::exists(Win("logos.bmp")));
    EXPECT_EQ(std::distance(fs::directory_iterator(Root / "win"), {}), 2);
}

TEST_F(FormTest, BackupsAreTakenOnceWithTheirMessagesInOrder) {
    Write(Win("logow.sys"), "original w");
    Write(Win("logos.sys"), "original s");
    CreatedForm({"/AUTO"});
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0].Text, "A Backup of your existing logow.sys has been done");
    EXPECT_EQ(Boxes[1].Text, "A Backup of your existing logos.sys has been done");
    EXPECT_EQ(Boxes[0].Type, platform::TMsgDlgType::mtInformation);
    ASSERT_TRUE(Boxes[0].Position.has_value());
    EXPECT_EQ(Boxes[0].Position->X, 100);
    EXPECT_EQ(Boxes[0].Position->Y, 80);
    EXPECT_EQ(Read(Prog("logow.sys")), "original w");
    EXPECT_EQ(Read(Win("logow.sys")).size(), 129078u);
    Boxes.clear();
    CreatedForm({"/AUTO"});
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Read(Prog("logos.sys")), "original s");
}

TEST_F(FormTest, AMissingLogoIsNeitherBackedUpNorReported) {
    Write(Win("logow.sys"), "original w");
    CreatedForm({"/AUTO"});
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_FALSE(fs::exists(Prog("logos.sys")));
    EXPECT_TRUE(fs::exists(Win("logos.sys")));
}

TEST_F(FormTest, OneLogoModeReplacesOnlyItsFile) {
    Write(Win("logos.sys"), "kept");
    Write(Prog("zephrix.INI"), "[General]\nOnly One=1\n");
    TfmZephrix& form = CreatedForm();
    form.InstallLogos();
    EXPECT_EQ(Read(Win("logow.sys")).size(), 129078u);
    EXPECT_EQ(Read(Win("logos.sys")), "kept");
}

TEST_F(FormTest, AnUnwritableWindowsFolderIsReportedAndNothingIsLost) {
    Write(Win("logow.sys"), "old w");
    TfmZephrix& form = CreatedForm();
    form.WinDir = Win("logow.sys") + "/"; // not a folder: nothing can be written there
    form.Dispatch([&] { form.InstallLogos(); });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Logo Randomizer");
    EXPECT_EQ(Read(Win("logow.sys")), "old w");
}

TEST_F(FormTest, AFullDiskLeavesTheOldLogosAndNoTemporaryFiles) {
    Write(Win("logow.sys"), "old w");
    Write(Win("logos.sys"), "old s");
    Write(Prog("logow.sys"), "backup w"); // taken when the window showed
    Write(Prog("logos.sys"), "backup s");
    TfmZephrix& form = CreatedForm();
    {
        const TFileSizeLimit full(64 * 1024); // half a logo
        form.Dispatch([&] { form.InstallLogos(); });
    }
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Stream write error.");
    EXPECT_EQ(Read(Win("logow.sys")), "old w");
    EXPECT_EQ(Read(Win("logos.sys")), "old s");
    EXPECT_EQ(std::distance(fs::directory_iterator(Root / "win"), {}), 2);
}

TEST_F(FormTest, ALogoWhoseBackupCannotBeMadeIsNotReplaced) {
    // An installed program whose configuration folder cannot be made (a file stands in its way).
    fs::create_directories(Root / "usr/lib/zephrix");
    fs::create_directories(Root / "usr/bin");
    fs::create_symlink("../lib/zephrix/zephrix", Root / "usr/bin/zephrix");
    ProgramFile = (Root / "usr/lib/zephrix/zephrix").string();
    Write((Root / "blocked").string(), "");
    ::setenv("XDG_CONFIG_HOME", (Root / "blocked").c_str(), 1);
    const std::string folder = (Root / "blocked/zephrix/").string();
    Write(Win("logow.sys"), "the user's logo");

    // Automatic mode says why and installs nothing.
    MakeForm();
    try {
        Form->FormCreate({"/AUTO"});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + folder +
                                             " (Not a directory): the backup of " + Win("logow.sys") +
                                             " could not be made, so no logo is installed.");
    }
    EXPECT_EQ(Terminations, 0);

    // The window reports it when it shows and on "Save Logos", and stays usable.
    TfmZephrix& form = CreatedForm();
    form.Dispatch([&] { form.FormShow(); });
    form.Dispatch([&] { form.btSaveLogos.Click(); });
    ASSERT_EQ(Boxes.size(), 2u);
    for (const auto& box : Boxes) {
        EXPECT_EQ(box.Caption, "Logo Randomizer");
        EXPECT_EQ(box.Text.rfind("Unable to write to " + folder, 0), 0u) << box.Text;
    }
    EXPECT_TRUE(form.btSaveLogos.Enabled());
    EXPECT_EQ(Read(Win("logow.sys")), "the user's logo");
    EXPECT_FALSE(fs::exists(Win("logos.sys")));

    // Once the backup can be made, "Save Logos" makes it first and then installs.
    ::setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
    Boxes.clear();
    form.btSaveLogos.Click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "A Backup of your existing logow.sys has been done");
    EXPECT_EQ(Read((Root / "config/zephrix/logow.sys").string()), "the user's logo");
    EXPECT_EQ(fs::file_size(Win("logow.sys")), 129078u);
}

TEST_F(FormTest, LogosAreWrittenThroughSymbolicLinks) {
    fs::create_directories(Root / "real");
    Write((Root / "real" / "w.sys").string(), "old w");
    fs::create_symlink(Root / "real" / "w.sys", Win("logow.sys"));
    CreatedForm().InstallLogos();
    EXPECT_TRUE(fs::is_symlink(Win("logow.sys")));
    EXPECT_EQ(fs::file_size(Root / "real" / "w.sys"), 129078u);
}

TEST_F(FormTest, StartupShortcutIsADesktopEntryStartingTheProgramInAutomaticMode) {
    TfmZephrix& form = CreatedForm();
    Answer = platform::TModalResult::mrNo;
    form.btStart.Click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(
        Boxes[0].Text,
        "A shortcut to Zephrix will be created in your Startup\r\nGroup. Are you sure you want to continue?");
    EXPECT_FALSE(fs::exists(Root / "config"));
    Answer = platform::TModalResult::mrYes;
    for (int round = 0; round < 2; ++round) {
        Boxes.clear();
        form.btStart.Click();
        ASSERT_EQ(Boxes.size(), 2u);
        EXPECT_EQ(Boxes[1].Text, "A shortcut has been successfully created on the StartUp folder");
    }
    const std::string entry = Read((Root / "config/autostart/Zephrix.desktop").string());
    EXPECT_NE(entry.find("Exec=" + Prog("zephrix") + " /AUTO\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Comment=Shutdown logo randomizer\n"), std::string::npos) << entry;
}

TEST_F(FormTest, NoStartupFolderIsAnError) {
    TfmZephrix& form = CreatedForm();
    ::unsetenv("XDG_CONFIG_HOME");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::unsetenv("HOME");
    form.CreateStartupShortcut();
    if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "ERROR creating a shortcut to Zephrix on the StartUp folder");
    EXPECT_EQ(Boxes[0].Type, platform::TMsgDlgType::mtError);
}

} // namespace
} // namespace zephrix::test
