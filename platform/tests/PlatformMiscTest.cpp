// Text decoding, folders, file operations, desktop-entry shortcuts and the --version/--help answers.
#include "TestFolder.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/ProgramInfo.h"
#include "platform/ShellLink.h"
#include "platform/TextEncoding.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace platform {
namespace {

using test::TTempFolder;

// Sets an environment variable for one test.
class ScopedEnv {
public:
    // Keeps the old value only when the variable was set, then sets the new value, or unsets the
    // variable when value is nullptr, so a test can run as if the variable never existed.
    ScopedEnv(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Restores on scope exit: an empty FOld, meaning the variable was unset or empty before,
    // leaves it unset.
    ~ScopedEnv() { FOld.empty() ? ::unsetenv(FName) : ::setenv(FName, FOld.c_str(), 1); }

private:
    // Only the pointer is kept; each test passes a string literal, which outlives the object.
    const char* FName;
    std::string FOld;
};

// Valid UTF-8 passes through unchanged; otherwise every byte is read as Windows-1252, so "caf\xe9"
// becomes "caf\xc3\xa9", and overlong, surrogate and cut sequences count as not UTF-8.
TEST(TextEncoding, Utf8StaysAndOtherBytesAreWindows1252) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"caf\xe9", "caf\xc3\xa9"},
        {"\x80\x93", "\xe2\x82\xac\xe2\x80\x9c"},
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                 // an overlong form is not UTF-8
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"}, // nor is a surrogate
        {"\xe2\x82", "\xc3\xa2\xe2\x80\x9a"},             // nor a cut sequence
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeText(c.in), c.out) << c.in;
    // Cutting after two characters keeps the two-byte é whole rather than stopping inside it.
    EXPECT_EQ(Utf8Prefix("a\xc3\xa9z", 2), "a\xc3\xa9");
}

// Decoding is per line, so only the line with the stray byte changes, and CR LF, LF and CR endings
// are kept as they were.
TEST(TextEncoding, EachLineIsDecodedOnItsOwnAndAByteOrderMarkIsSkipped) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        // One stray code-page byte leaves the UTF-8 lines around it alone, whatever ends the lines.
        {"caf\xc3\xa9\r\ncaf\xe9\ncaf\xc3\xa9\rna\xefve",
         "caf\xc3\xa9\r\ncaf\xc3\xa9\ncaf\xc3\xa9\rna\xc3\xafve"},
        {"\xef\xbb\xbf[General]\n", "[General]\n"},
        {"\xef\xbb\xbf\xe9t\xe9\n\xc3\xa9", "\xc3\xa9t\xc3\xa9\n\xc3\xa9"},
        {"a\xef\xbb\xbf", "a\xef\xbb\xbf"}, // only a mark at the start is one
        {"\xef\xbb", "\xc3\xaf\xc2\xbb"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeText(c.in), c.out) << c.in;
}

// WINDIR wins when set and the folder is created; without it the folder is XDG_DATA_HOME plus
// "/windows/", always with a trailing slash.
TEST(Folders, WindowsDirectoryComesFromTheEnvironmentAndIsCreated) {
    TTempFolder dir("folders");
    {
        // The inner scope restores WINDIR before the fallback is checked.
        ScopedEnv windir("WINDIR", (dir.Path() + "/win").c_str());
        EXPECT_EQ(WindowsDirectory(), dir.Path() + "/win/");
        EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/win"));
    }
    ScopedEnv windir("WINDIR", nullptr);
    ScopedEnv data("XDG_DATA_HOME", (dir.Path() + "/data").c_str());
    EXPECT_EQ(WindowsDirectory(), dir.Path() + "/data/windows/");
    // The trailing slash in the value yields "/cfg/autostart", not a doubled slash.
    ScopedEnv config("XDG_CONFIG_HOME", (dir.Path() + "/cfg/").c_str());
    EXPECT_EQ(StartupFolder(), dir.Path() + "/cfg/autostart");
    ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
    // With neither XDG_CONFIG_HOME nor HOME, StartupFolder answers an empty string instead of
    // throwing.
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(StartupFolder(), "");
}

// A relative WINDIR is resolved against the folder the process started in, not the current folder
// at the time of the call.
TEST(Folders, ARelativeWindowsDirectoryIsTakenFromTheStartFolder) {
    const auto start = std::filesystem::current_path();
    // The process id keeps concurrent runs from sharing this folder.
    const std::string name = "relative-windows-" + std::to_string(::getpid());
    TTempFolder elsewhere("folders-elsewhere");
    {
        ScopedEnv windir("WINDIR", name.c_str());
        std::filesystem::current_path(elsewhere.Path()); // as the file list does
        const std::string folder = WindowsDirectory();
        // The start folder is restored before any check, so later tests run where they began.
        std::filesystem::current_path(start);
        EXPECT_EQ(folder, (start / name).string() + "/");
        EXPECT_TRUE(std::filesystem::is_directory(start / name));
        EXPECT_FALSE(std::filesystem::exists(elsewhere.File(name)));
    }
    // This folder lies in the start folder, outside any temporary folder, so it is removed by
    // hand.
    std::filesystem::remove_all(start / name);
}

// With all three variables unset, WindowsDirectory throws a runtime_error naming them.
TEST(Folders, NoWindowsDirectoryWithoutAnyOfItsVariables) {
    ScopedEnv windir("WINDIR", nullptr);
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    try {
        WindowsDirectory();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "There is no Windows folder: none of WINDIR, XDG_DATA_HOME and HOME is set");
    }
}

// FolderOf keeps the trailing slash, and a bare file name has an empty folder.
TEST(Folders, ProgramPathAndFolders) {
    EXPECT_EQ(ProgramPath().front(), '/');
    EXPECT_EQ(FolderOf("/a/b/c.exe"), "/a/b/");
    EXPECT_EQ(FolderOf("c.exe"), "");
}

// Renaming onto an existing file replaces it, and a second delete of the same file fails.
TEST(FileSystem, RenameReplacesAndDeleteRemoves) {
    TTempFolder dir("files");
    TTempFolder::Write(dir.File("b"), "second");
    TTempFolder::Write(dir.File("c"), "first");
    EXPECT_FALSE(FileExists(dir.File("d")));
    EXPECT_TRUE(RenameFile(dir.File("c"), dir.File("b")));
    EXPECT_EQ(TTempFolder::Read(dir.File("b")), "first");
    EXPECT_TRUE(DeleteFile(dir.File("b")));
    EXPECT_FALSE(DeleteFile(dir.File("b")));
    EXPECT_FALSE(FileExists(dir.Path())); // a folder is not a file
}

// A .LNK path becomes a .desktop file named from its stem in the same folder; no .LNK file is
// left, and a second call replaces the first entry.
TEST(ShellLink, WritesADesktopEntryAndReplacesIt) {
    TTempFolder dir("links");
    TLinkData data;
    data.Path = "/opt/my tools/zephrix";
    data.Options = TLinkData::kDescription | TLinkData::kArguments | TLinkData::kShowCmd;
    data.Description = "Shutdown logo randomizer";
    data.Arguments = "/AUTO";
    data.ShowCmd = 7;
    const std::string link = dir.File("autostart/Zephrix.LNK");
    ASSERT_EQ(CreateShellLink(link, data), 0);
    data.Description = "second";
    ASSERT_EQ(CreateShellLink(link, data), 0);
    EXPECT_FALSE(FileExists(link));
    // Only the flagged Description and Arguments appear; ShowCmd adds no line.
    EXPECT_EQ(TTempFolder::Read(dir.File("autostart/Zephrix.desktop")),
              "[Desktop Entry]\nType=Application\nName=Zephrix\nComment=second\n"
              "Exec=\"/opt/my tools/zephrix\" /AUTO\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    // An uncreatable folder gives a negative result.
    EXPECT_LT(CreateShellLink("/proc/no/such/Zephrix.LNK", data), 0);
}

TEST(ShellLink, QuotesWhatTheLauncherWouldInterpret) {
    TLinkData data;
    data.Path = "/a/50%$\"x\\";
    EXPECT_EQ(
        DesktopEntryText("N", data),
        "[Desktop Entry]\nType=Application\nName=N\nExec=\"/a/50%%\\\\$\\\\\"x\\\\\\\\\"\nTerminal=false\n"
        "X-GNOME-Autostart-enabled=true\n");
}

// Only a first argument exactly equal to --version or --help writes its answer and returns true;
// later arguments are ignored.
TEST(ProgramInfo, OnlyAFirstArgumentOfVersionOrHelpIsAnswered) {
    const std::string version = "tool " + std::string(ProjectVersion()) + "\n";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--version"}, version},
        {{"--help"}, "usage: tool\n"},
        {{"--version", "x"}, version},
        {{"x", "--version"}, ""},
        {{"-version"}, ""},
        {{"--HELP"}, ""},
        {{"/AUTO"}, ""},
        {{}, ""},
    };
    for (const auto& [arguments, expected] : cases) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(AnswerInfoSwitch(arguments, "tool", "usage: tool\n", out), !expected.empty());
        std::rewind(out);
        // The buffer starts zeroed, but only the read count decides the compared text.
        char buffer[64] = {};
        const std::size_t read = std::fread(buffer, 1, sizeof buffer, out);
        std::fclose(out);
        EXPECT_EQ(std::string(buffer, read), expected) << (arguments.empty() ? "" : arguments[0]);
    }
    EXPECT_NE(ProjectVersion().find('.'), std::string_view::npos);
}

} // namespace
} // namespace platform
