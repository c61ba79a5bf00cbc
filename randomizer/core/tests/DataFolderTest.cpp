// Where the settings and the backups go: beside a program the user can write, else under the
// user's configuration folder.
#include "randomizer/DataFolder.h"

#include "FormFixture.h"

namespace zephrix::test {
namespace {

TEST(DataFolderTest, AWritableProgramFolderKeepsTheDataElseTheConfigurationFolderDoes) {
    struct TCase {
        std::string ProgramFolder;
        bool Writable;
        std::string ConfigHome;
        std::string Expected;
    };
    const TCase cases[] = {
        {"/home/ann/zephrix/", true, "/home/ann/.config", "/home/ann/zephrix/"},
        {"/usr/lib/zephrix/", false, "/home/ann/.config", "/home/ann/.config/zephrix/"},
        {"/usr/lib/zephrix/", false, "/cfg/", "/cfg/zephrix/"},
        {"/usr/lib/zephrix/", true, "/home/ann/.config", "/usr/lib/zephrix/"},
        // Nowhere else to go: the save reports the program folder it cannot write.
        {"/usr/lib/zephrix/", false, "", "/usr/lib/zephrix/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseDataFolder(c.ProgramFolder, c.Writable, c.ConfigHome), c.Expected)
            << c.ProgramFolder << " " << c.Writable << " " << c.ConfigHome;
}

TEST_F(FormTest, AReadOnlyProgramFolderKeepsSettingsAndBackupsInTheConfigurationFolder) {
    ProgramFolderWritable = false;
    const fs::path data = Root / "config" / "zephrix";
    Write(Win("logow.sys"), "original w");
    Write(Win("logos.sys"), "original s");
    Write(Prog("zephrix.INI"), "[First Logo]\nSize=30\n"); // a portable copy's file, not used here

    TfmZephrix& form = CreatedForm({"/AUTO"});
    EXPECT_EQ(form.SettingsFile(), (data / "zephrix.INI").string());
    EXPECT_EQ(form.seFirst.Value(), 18);
    EXPECT_EQ(Read((data / "logow.sys").string()), "original w");
    EXPECT_EQ(Read((data / "logos.sys").string()), "original s");
    EXPECT_FALSE(fs::exists(Prog("logow.sys")));

    form.seFirst.SetValue(40);
    form.SaveSettings();
    EXPECT_EQ(CreatedForm().seFirst.Value(), 40);
    EXPECT_NE(Read(Prog("zephrix.INI")).find("Size=30"), std::string::npos);
}

} // namespace
} // namespace zephrix::test
