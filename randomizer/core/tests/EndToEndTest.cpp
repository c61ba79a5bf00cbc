// The real zephrix program, started with "/AUTO" from a portable folder of its own on a machine
// without a display.
#include "pgraphic/PixelGraphic.h"
#include "testsupport/UnprivilegedUser.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Runs the program copied into `root`/app after `prefix` (a folder change, an environment), with the
// Windows folder `root`/windows; returns its exit status and what it wrote on stderr.
std::pair<int, std::string> RunCopiedProgram(const fs::path& root, const std::string& prefix,
                                             const std::string& arguments) {
    const std::string command = prefix + " WINDIR=" + (root / "windows").string() + " " +
                                (root / "app" / "zephrix").string() + arguments + " 2>" +
                                (root / "stderr.txt").string();
    const int status = std::system(command.c_str());
    std::ifstream err(root / "stderr.txt");
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            std::string(std::istreambuf_iterator<char>(err), {})};
}

TEST(ZephrixProgram, AutomaticRunInstallsBothLogosAndExits) {
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "app");
    fs::create_directories(root / "windows");
    const fs::path built = fs::path(ZEPHRIX_PROGRAM).parent_path();
    for (const char* file : {"zephrix", "zephrix.txt", "zephrix.html"})
        fs::copy(built / file, root / "app" / file);
    std::ofstream(root / "windows" / "logow.sys") << "before";

    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY WINDIR=" + (root / "windows").string() +
                                " " + (root / "app" / "zephrix").string() + " /auto 2>" +
                                (root / "stderr.txt").string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const char* logo : {"logow.sys", "logos.sys"}) {
        pg::TPixelGraphic image;
        ASSERT_NO_THROW(image.LoadFromFile((root / "windows" / logo).string())) << logo;
        EXPECT_EQ(image.Width(), 320);
        EXPECT_EQ(image.PaletteCount(), 256);
        EXPECT_EQ(fs::file_size(root / "windows" / logo), 129078u);
    }
    std::ifstream backup(root / "app" / "logow.sys");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backup), {}), "before");
    std::ifstream err(root / "stderr.txt");
    const std::string messages(std::istreambuf_iterator<char>(err), {});
    EXPECT_NE(messages.find("A Backup of your existing logow.sys has been done"), std::string::npos)
        << messages;

    // Without a display there is no window to open.
    const int window = std::system(
        ("env -u DISPLAY -u WAYLAND_DISPLAY " + (root / "app" / "zephrix").string() + " 2>/dev/null")
            .c_str());
    EXPECT_EQ(WEXITSTATUS(window), 1);
    fs::remove_all(root);
}

// Qt would abort the program on a display that does not open (no server listens at :4093): the
// window is refused with a message, and an automatic run that fails tells its error on the console.
TEST(ZephrixProgram, ADisplayThatDoesNotOpenIsSaidInsteadOfAborting) {
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-dead-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "app");
    fs::create_directories(root / "windows");
    const fs::path built = fs::path(ZEPHRIX_PROGRAM).parent_path();
    for (const char* file : {"zephrix", "zephrix_window.so"}) fs::copy(built / file, root / "app" / file);
    std::ofstream(root / "junk.bmp") << "not a picture";
    std::ofstream(root / "app" / "zephrix.INI")
        << "[First Logo]\nBackground=2\nBitmap=" << (root / "junk.bmp").string() << "\n";
    const auto run = [&root](const std::string& arguments) {
        return RunCopiedProgram(root, "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4093", arguments);
    };
    EXPECT_EQ(run(""), std::pair(1, std::string("zephrix: cannot open display\n")));
    const auto [status, said] = run(" /AUTO");
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("Logo Randomizer: Cannot read the picture " + (root / "junk.bmp").string()),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("zephrix: cannot open display\n"), std::string::npos) << said;
    fs::remove_all(root);
}

TEST(ZephrixProgram, AFileSizeLimitFailsTheRunAndLeavesTheOldLogos) {
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-full-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "app");
    fs::create_directories(root / "windows");
    fs::copy(fs::path(ZEPHRIX_PROGRAM), root / "app" / "zephrix");
    for (const char* logo : {"logow.sys", "logos.sys"}) {
        std::ofstream(root / "windows" / logo) << "old " << logo;
        std::ofstream(root / "app" / logo) << "backup"; // taken on an earlier run
    }
    // 100 blocks is at most 100 KiB, less than one logo.
    const std::string command = "ulimit -f 100; WINDIR=" + (root / "windows").string() + " " +
                                (root / "app" / "zephrix").string() + " /AUTO 2>" +
                                (root / "stderr.txt").string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(root / "stderr.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), {}), "Logo Randomizer: Stream write error.\n");
    for (const char* logo : {"logow.sys", "logos.sys"}) {
        std::ifstream in(root / "windows" / logo);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("old ") + logo);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "windows"), {}), 2);
    fs::remove_all(root);
}

TEST(ZephrixProgram, AnErrorWhileStartingIsReportedAndFailsTheRun) {
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-error-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "app");
    fs::create_directories(root / "windows");
    fs::copy(fs::path(ZEPHRIX_PROGRAM), root / "app" / "zephrix");
    std::ofstream(root / "junk.bmp") << "not a picture";
    std::ofstream(root / "app" / "zephrix.INI")
        << "[First Logo]\nBackground=2\nBitmap=" << (root / "junk.bmp").string() << "\n";

    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY WINDIR=" + (root / "windows").string() +
                                " " + (root / "app" / "zephrix").string() + " /AUTO 2>" +
                                (root / "stderr.txt").string();
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(root / "stderr.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), {}),
              "Logo Randomizer: Cannot read the picture " + (root / "junk.bmp").string() +
                  ": Unknown file format.\n");
    EXPECT_FALSE(fs::exists(root / "windows" / "logow.sys"));
    fs::remove_all(root);
}

TEST(ZephrixProgram, AnInstalledCopyThatCannotBackUpTheLogoLeavesItAndSaysWhy) {
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-nobody-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "usr/lib/zephrix");
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "windows");
    fs::copy(fs::path(ZEPHRIX_PROGRAM), root / "usr/lib/zephrix/zephrix");
    fs::create_symlink("../lib/zephrix/zephrix", root / "usr/bin/zephrix");
    std::ofstream(root / "windows" / "logow.sys") << "the user's logo";
    // The logo could be replaced: only the backup stands in the way.
    fs::permissions(root, fs::perms::all);
    fs::permissions(root / "windows", fs::perms::all);
    fs::permissions(root / "windows" / "logow.sys", fs::perms::all);

    // A user whose home cannot be written, as "nobody" is.
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME HOME=/nonexistent WINDIR=" +
        (root / "windows").string() + " " + (root / "usr/bin/zephrix").string() + " /AUTO 2>" +
        (root / "stderr.txt").string();
    const int status = testsupport::RunUnprivileged([&] {
        const int result = std::system(command.c_str());
        return WIFEXITED(result) ? WEXITSTATUS(result) : 99;
    });
    EXPECT_EQ(status, 1);
    std::ifstream err(root / "stderr.txt");
    const std::string messages(std::istreambuf_iterator<char>(err), {});
    EXPECT_NE(messages.find("Unable to write to /nonexistent/.config/zephrix/ ("), std::string::npos)
        << messages;
    std::ifstream logo(root / "windows" / "logow.sys");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(logo), {}), "the user's logo");
    EXPECT_FALSE(fs::exists(root / "windows" / "logos.sys"));
    fs::remove_all(root);
}

TEST(ZephrixProgram, TheAutomaticRunNeedsNoWindowModuleAndTheWindowNamesItWhenMissing) {
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-module-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "app");
    fs::create_directories(root / "windows");
    fs::copy(fs::path(ZEPHRIX_PROGRAM), root / "app" / "zephrix");
    std::ofstream(root / "windows" / "logow.sys") << "before";
    const auto run = [&](const std::string& arguments) {
        // A display is named but never reached: the module is looked for first.
        return RunCopiedProgram(root, "env -u WAYLAND_DISPLAY DISPLAY=:none", arguments);
    };

    // The backup box cannot be shown as a dialog; its text goes to stderr and the run goes on.
    const auto [autoStatus, autoMessages] = run(" /AUTO");
    EXPECT_EQ(autoStatus, 0) << autoMessages;
    EXPECT_NE(autoMessages.find("A Backup of your existing logow.sys has been done"), std::string::npos)
        << autoMessages;
    EXPECT_EQ(fs::file_size(root / "windows" / "logos.sys"), 129078u);

    const auto [windowStatus, windowMessages] = run("");
    EXPECT_EQ(windowStatus, 1);
    EXPECT_NE(windowMessages.find("zephrix: cannot load the module " +
                                  (root / "app" / "zephrix_window.so").string()),
              std::string::npos)
        << windowMessages;
    fs::remove_all(root);
}

// The shaping module is looked for beside the program. Without it, messages in complex scripts are
// drawn plainly and the program says once why; --version says it too.
TEST(ZephrixProgram, WithoutItsShapingModuleComplexScriptsAreDrawnPlainlyAndThatIsSaidOnce) {
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-shaping-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "app");
    fs::create_directories(root / "windows");
    fs::copy(fs::path(ZEPHRIX_PROGRAM), root / "app" / "zephrix");
    std::ofstream(root / "app" / "zephrix.txt")
        << "[Header]\nFormat=SINGLE\nDescription=الحاسوب\n[Data]\nسيتوقف الحاسوب بعد 15 ثانية\n";
    const std::string notice =
        "zephrix: complex scripts cannot be shaped and are drawn plainly: cannot load the module " +
        (root / "app" / "text_shaping.so").string();
    const auto version = [&] {
        const std::string command = (root / "app" / "zephrix").string() + " --version";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
            pclose(pipe);
        }
        return output;
    };
    const auto count = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };

    const auto [status, messages] = RunCopiedProgram(root, "env -u DISPLAY -u WAYLAND_DISPLAY", " /AUTO");
    EXPECT_EQ(status, 0) << messages;
    EXPECT_EQ(count(messages, notice), 1u) << messages;
    EXPECT_EQ(fs::file_size(root / "windows" / "logos.sys"), 129078u);
    EXPECT_NE(
        version().find("complex scripts cannot be shaped and are drawn plainly: cannot load the module"),
        std::string::npos);

    fs::copy(fs::path(ZEPHRIX_PROGRAM).parent_path() / "text_shaping.so", root / "app" / "text_shaping.so");
    const auto [shapedStatus, shapedMessages] =
        RunCopiedProgram(root, "env -u DISPLAY -u WAYLAND_DISPLAY", " /AUTO");
    EXPECT_EQ(shapedStatus, 0) << shapedMessages;
    EXPECT_EQ(count(shapedMessages, "complex scripts"), 0u) << shapedMessages;
    EXPECT_EQ(version().find("complex scripts"), std::string::npos);
    fs::remove_all(root);
}

TEST(ZephrixProgram, PlymouthPicturesAreMadeWithoutAWindowAndItsErrorsFailTheRun) {
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-plymouth-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "app");
    fs::copy(fs::path(ZEPHRIX_PROGRAM), root / "app" / "zephrix");
    fs::create_directories(root / "caller");
    std::ofstream(root / "a-file") << "";
    // A display is named: the pictures never open a window or load the window module for a box.
    const auto run = [&](const std::string& arguments) {
        return RunCopiedProgram(
            root, "cd " + (root / "caller").string() + " && env -u WAYLAND_DISPLAY DISPLAY=:none", arguments);
    };

    // A relative folder is the caller's, not the program's.
    const auto [status, messages] = run(" /AUTO --plymouth pictures");
    EXPECT_EQ(status, 0) << messages;
    EXPECT_EQ(messages, "");
    for (const char* name : {"logow.png", "logos.png"}) {
        pg::TPixelGraphic picture;
        ASSERT_NO_THROW(picture.LoadFromFile((root / "caller" / "pictures" / name).string())) << name;
        EXPECT_EQ(picture.Width(), 640);
        EXPECT_EQ(picture.Height(), 400);
    }
    EXPECT_FALSE(fs::exists(root / "windows"));

    struct TCase {
        std::string Arguments;
        std::string Message;
    };
    const TCase errors[] = {
        {" /AUTO --plymouth",
         "zephrix: --plymouth needs the folder for the pictures: zephrix /AUTO --plymouth DIR\n"},
        {" --plymouth pictures", "zephrix: --plymouth works only with /AUTO: zephrix /AUTO --plymouth DIR\n"},
        {" /AUTO --plymouth " + (root / "a-file").string(), "Logo Randomizer: "},
    };
    for (const TCase& c : errors) {
        const auto [errorStatus, errorMessages] = run(c.Arguments);
        EXPECT_EQ(errorStatus, 1) << c.Arguments;
        EXPECT_EQ(errorMessages.substr(0, c.Message.size()), c.Message) << c.Arguments;
    }
    fs::remove_all(root);
}

} // namespace
