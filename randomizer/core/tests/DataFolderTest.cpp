// Installed program or portable copy, and where each keeps the settings and the backups.
#include "randomizer/DataFolder.h"

#include "FormFixture.h"
#include "randomizer/InstallLayout.h"

namespace zephrix::test {
namespace {

// Lays out a program as the install rules do: <prefix>/lib/zephrix/zephrix, <prefix>/bin/zephrix.
std::string Install(const fs::path& prefix) {
    fs::create_directories(prefix / "lib/zephrix");
    fs::create_directories(prefix / "bin");
    std::ofstream(prefix / "lib/zephrix/zephrix") << "program";
    fs::create_symlink("../lib/zephrix/zephrix", prefix / "bin/zephrix");
    return (prefix / "lib/zephrix/zephrix").string();
}

TEST_F(FormTest, OnlyTheInstallRulesLayoutIsAnInstalledProgram) {
    const std::string usr = Install(Root / "usr");
    const std::string home = Install(Root / "home/ann/.local");
    // A copy of the program folder elsewhere, without the command beside it.
    fs::create_directories(Root / "copy/lib/zephrix");
    // The build tree's folder, with a "bin" folder that happens to hold a zephrix.
    fs::create_directories(Root / "build/release/zephrix");
    fs::create_directories(Root / "build/release/bin");
    std::ofstream(Root / "build/release/bin/zephrix") << "x";
    // Another program's folder under an install.
    fs::create_directories(Root / "usr/lib/other");

    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {usr, (Root / "usr").string()},
        {home, (Root / "home/ann/.local").string()},
        {(Root / "copy/lib/zephrix/zephrix").string(), std::nullopt},
        {(Root / "build/release/zephrix/zephrix").string(), std::nullopt},
        {(Root / "usr/lib/other/zephrix").string(), std::nullopt},
        {Prog("zephrix"), std::nullopt},
        {"zephrix", std::nullopt},
    };
    for (const auto& [program, prefix] : cases) EXPECT_EQ(InstalledPrefix(program), prefix) << program;
}

TEST(DataFolderTest, APortableCopyKeepsItsDataBesideItAnInstalledProgramInTheConfigurationFolder) {
    struct TCase {
        std::string ProgramFolder;
        bool Installed;
        std::string ConfigHome;
        std::string Expected;
    };
    const TCase cases[] = {
        {"/home/ann/zephrix/", false, "/home/ann/.config", "/home/ann/zephrix/"},
        {"/home/ann/zephrix/", false, "", "/home/ann/zephrix/"},
        {"/usr/lib/zephrix/", true, "/home/ann/.config", "/home/ann/.config/zephrix/"},
        {"/usr/lib/zephrix/", true, "/cfg/", "/cfg/zephrix/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseDataFolder(c.ProgramFolder, c.Installed, c.ConfigHome), c.Expected)
            << c.ProgramFolder << " " << c.Installed << " " << c.ConfigHome;
    // An installed program never falls back on its own folder.
    EXPECT_THROW(ChooseDataFolder("/usr/lib/zephrix/", true, ""), std::runtime_error);
}

TEST_F(FormTest, AnInstalledProgramKeepsSettingsAndBackupsInTheConfigurationFolderWhoeverRunsIt) {
    // The program's folder is writable here (the tests may run as root): that must not matter.
    ProgramFile = Install(Root / "usr");
    const fs::path programFolder = Root / "usr/lib/zephrix";
    const fs::path data = Root / "config" / "zephrix";
    Write(Win("logow.sys"), Bitmap(1));
    Write(Win("logos.sys"), Bitmap(2));
    Write((programFolder / "zephrix.INI").string(), "[First Logo]\nSize=30\n"); // not the user's

    TfmZephrix& form = CreatedForm({"/AUTO"});
    EXPECT_EQ(form.SettingsFile(), (data / "zephrix.INI").string());
    EXPECT_EQ(form.seFirst.Value(), 18);
    EXPECT_EQ(Read((data / "logow.sys").string()), Bitmap(1));
    EXPECT_EQ(Read((data / "logos.sys").string()), Bitmap(2));

    form.seFirst.SetValue(40);
    form.SaveSettings();
    EXPECT_EQ(CreatedForm().seFirst.Value(), 40);
    EXPECT_EQ(Read((programFolder / "zephrix.INI").string()), "[First Logo]\nSize=30\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(programFolder), {}), 2)
        << "nothing added beside the program";
}

} // namespace
} // namespace zephrix::test
