// Where the message files, the help and the icon are found: beside a portable copy, under share/
// for an installed program.
#include "randomizer/ResourceFolder.h"

#include "FormFixture.h"

namespace zephrix::test {
namespace {

TEST(ResourceFolderTest, AnInstalledProgramFindsItsFilesUnderShareAPortableCopyBesideItself) {
    // The process id keeps parallel runs from sharing this folder.
    const fs::path root = fs::temp_directory_path() / ("zephrix-resources-" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* folder : {"usr/lib/zephrix", "usr/bin", "opt/z/lib/zephrix", "opt/z/bin",
                               "bare/lib/zephrix", "home/zephrix"})
        fs::create_directories(root / folder);
    // Only the usr and opt trees get a bin/zephrix file, so these are the installed layouts, and
    // "bare" is not one.
    for (const char* command : {"usr/bin/zephrix", "opt/z/bin/zephrix"}) std::ofstream(root / command) << "x";
    const std::string r = root.string();
    // A program in <prefix>/lib/zephrix with a <prefix>/bin/zephrix file resolves to
    // <prefix>/share/zephrix/. Any other program resolves to its own folder with a trailing slash,
    // and a bare name with no folder resolves to the empty string.
    const std::pair<std::string, std::string> cases[] = {
        {r + "/usr/lib/zephrix/zephrix", r + "/usr/share/zephrix/"},
        {r + "/opt/z/lib/zephrix/zephrix", r + "/opt/z/share/zephrix/"},
        // No bin/zephrix beside lib/: a portable copy in a folder that happens to be called so.
        {r + "/bare/lib/zephrix/zephrix", r + "/bare/lib/zephrix/"},
        {r + "/home/zephrix/zephrix", r + "/home/zephrix/"},
        {"zephrix", ""},
    };
    for (const auto& [program, expected] : cases) EXPECT_EQ(ResourceFolder(program), expected) << program;
    fs::remove_all(root);
}

TEST_F(FormTest, AnInstalledProgramReadsTheSampleMessagesAndOpensTheHelpUnderShare) {
    const fs::path lib = Root / "usr" / "lib" / "zephrix";
    const fs::path share = Root / "usr" / "share" / "zephrix";
    fs::create_directories(lib);
    fs::create_directories(share);
    fs::create_directories(Root / "usr" / "bin");
    // This command file beside lib/ is what makes the program count as installed.
    std::ofstream(Root / "usr" / "bin" / "zephrix") << "x";
    Write((share / "zephrix.txt").string(),
          "[Header]\nFormat=single\nDescription=Installed\n[Data]\nHello\n");
    std::vector<std::string> opened;

    TFormServices services;
    // The program path lies under lib, so the resources must come from share.
    services.ProgramPath = (lib / "zephrix").string();
    services.FontFamilies = [] { return std::vector<std::string>{"Arial"}; };
    services.Random = Random;
    // Records each document the form asks to open, in place of really opening it.
    services.OpenDocument = [&](const std::string& target) { opened.push_back(target); };
    Form = std::make_unique<TfmZephrix>(std::move(services));
    Form->FormCreate({});

    EXPECT_EQ(Form->Files.FileName(), (share / "zephrix.txt").string());
    EXPECT_EQ(Form->HeaderDescription, "Installed");
    // The help file is looked for in the same share folder as the messages.
    Form->btHelpClick();
    EXPECT_EQ(opened, std::vector<std::string>{(share / "zephrix.html").string()});
}

} // namespace
} // namespace zephrix::test
