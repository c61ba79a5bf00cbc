// The real zephrix program, started with "/AUTO" from a portable folder of its own on a machine
// without a display.
#include "SmallBitmap.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/UnprivilegedUser.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the program copied into `root`/app after `prefix` (a folder change, an environment), with the
// Windows folder `root`/windows; returns its exit status and what it wrote on stderr.
std::pair<int, std::string> RunCopiedProgram(const fs::path& root, const std::string& prefix,
                                             const std::string& arguments) {
    // The line runs through the shell: `prefix` comes first so it can be "cd … &&" or an "env …"
    // that sets variables before WINDIR, and stderr is redirected into root/stderr.txt so the
    // caller gets it back even when the program fails.
    const std::string command = prefix + " WINDIR=" + (root / "windows").string() + " " +
                                (root / "app" / "zephrix").string() + arguments + " 2>" +
                                (root / "stderr.txt").string();
    // std::system returns the shell's wait status, not the exit code, so it has to go through the
    // W* macros below.
    const int status = std::system(command.c_str());
    std::ifstream err(root / "stderr.txt");
    // A normal exit yields its own code; an end by signal is folded into the shell's 128 + signal
    // form, so a SIGKILL (9) gives 137 and never looks like the program's 0 or 1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            std::string(std::istreambuf_iterator<char>(err), {})};
}

// Different shades give different file contents, which lets a test tell the user's logo from a
// backup or a newly made logo.
std::string Bitmap(std::uint8_t shade) {
    return zxtest::SmallBitmap(shade);
}

std::string Contents(const fs::path& file) {
    // Binary mode makes bitmap bytes compare exactly; a file that does not exist yields an empty
    // string, not an error.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ZephrixProgram, AutomaticRunInstallsBothLogosAndExits) {
    // The process id keeps concurrent test processes apart; remove_all first clears anything an
    // earlier, interrupted run left.
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "app");
    fs::create_directories(root / "windows");
    // ZEPHRIX_PROGRAM is the built program's path; the files beside it are copied too, to make a
    // portable copy.
    const fs::path built = fs::path(ZEPHRIX_PROGRAM).parent_path();
    for (const char* file : {"zephrix", "zephrix.txt", "zephrix.html"})
        fs::copy(built / file, root / "app" / file);
    // Only logow.sys exists beforehand, so the run must back it up and also create logos.sys from
    // nothing.
    std::ofstream(root / "windows" / "logow.sys") << Bitmap(1);

    // Unsetting DISPLAY and WAYLAND_DISPLAY leaves no display, so the lower-case /auto must do its
    // whole work without a window.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY WINDIR=" + (root / "windows").string() +
                                " " + (root / "app" / "zephrix").string() + " /auto 2>" +
                                (root / "stderr.txt").string();
    const int status = std::system(command.c_str());
    // ASSERT rather than EXPECT: if a signal ended the run, the status and the files below mean
    // nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const char* logo : {"logow.sys", "logos.sys"}) {
        pg::TPixelGraphic image;
        ASSERT_NO_THROW(image.LoadFromFile((root / "windows" / logo).string())) << logo;
        EXPECT_EQ(image.Width(), 320);
        EXPECT_EQ(image.PaletteCount(), 256);
        // Both logos come out at this one exact size, whatever the size of the user's original.
        EXPECT_EQ(fs::file_size(root / "windows" / logo), 129078u);
    }
    // A portable copy keeps its backup beside the program, so the user's logo, byte for byte, must
    // now be in app.
    EXPECT_EQ(Contents(root / "app" / "logow.sys"), Bitmap(1));
    std::ifstream err(root / "stderr.txt");
    const std::string messages(std::istreambuf_iterator<char>(err), {});
    // With no display for a box, the backup notice has to reach stderr.
    EXPECT_NE(messages.find("A Backup of your existing logow.sys has been done"), std::string::npos)
        << messages;

    // Without a display there is no window to open.
    const int window = std::system(
        ("env -u DISPLAY -u WAYLAND_DISPLAY " + (root / "app" / "zephrix").string() + " 2>/dev/null")
            .c_str());
    // Run without /auto the program wants its window; with no display it must refuse with status
    // 1.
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
    // The window module is copied this time, so a failure below comes from the display and not
    // from the module.
    for (const char* file : {"zephrix", "zephrix_window.so"}) fs::copy(built / file, root / "app" / file);
    std::ofstream(root / "junk.bmp") << "not a picture";
    // A portable settings file beside the program names a picture that cannot be read, giving the
    // automatic run an error to report.
    std::ofstream(root / "app" / "zephrix.INI")
        << "[First Logo]\nBackground=2\nBitmap=" << (root / "junk.bmp").string() << "\n";
    const auto run = [&root](const std::string& arguments) {
        // Nothing listens on :4093 and QT_QPA_PLATFORM is unset, so Qt really tries, and fails, to
        // open that X display.
        return RunCopiedProgram(root, "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4093", arguments);
    };
    // Exact equality: the window run prints this one line, nothing else, and exits with 1.
    EXPECT_EQ(run(""), std::pair(1, std::string("zephrix: cannot open display\n")));
    const auto [status, said] = run(" /AUTO");
    EXPECT_EQ(status, 1);
    // The automatic run reports both the unreadable picture and the display; each is checked only
    // as a part of stderr.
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
    // Each Windows logo holds a short marker text, so any write that reached the Windows folder
    // shows up as lost marker text.
    for (const char* logo : {"logow.sys", "logos.sys"}) {
        std::ofstream(root / "windows" / logo) << "old " << logo;
        std::ofstream(root / "app" / logo) << Bitmap(2); // taken on an earlier run
    }
    // 100 blocks is at most 100 KiB, less than one logo.
    const std::string command = "ulimit -f 100; WINDIR=" + (root / "windows").string() + " " +
                                (root / "app" / "zephrix").string() + " /AUTO 2>" +
                                (root / "stderr.txt").string();
    // ulimit -f applies inside this shell, so only the program's writes are limited; 100 blocks is
    // less than one logo, so the first logo write must fail.
    const int status = std::system(command.c_str());
    // The program must end by exiting, not by SIGXFSZ, which by default ends a process writing
    // past its file size limit.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(root / "stderr.txt");
    // Exactly one line: the write error, with nothing about a backup made or a logo installed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), {}), "Logo Randomizer: Stream write error.\n");
    for (const char* logo : {"logow.sys", "logos.sys"}) {
        std::ifstream in(root / "windows" / logo);
        // Both old logos keep their marker text: neither was replaced or half-written.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("old ") + logo);
    }
    // Only the two logos: no partial temporary file stays in the Windows folder.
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

    // The same unreadable picture as in the display test, but with no display set, so the picture
    // is the only error.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY WINDIR=" + (root / "windows").string() +
                                " " + (root / "app" / "zephrix").string() + " /AUTO 2>" +
                                (root / "stderr.txt").string();
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(root / "stderr.txt");
    // The whole of stderr is one line naming the file and the reason.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), {}),
              "Logo Randomizer: Cannot read the picture " + (root / "junk.bmp").string() +
                  ": Unknown file format.\n");
    // The error comes before any write: no logo appears where none existed.
    EXPECT_FALSE(fs::exists(root / "windows" / "logow.sys"));
    fs::remove_all(root);
}

TEST(ZephrixProgram, AnInstalledCopyThatCannotBackUpTheLogoLeavesItAndSaysWhy) {
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-nobody-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // The install layout that InstalledPrefix accepts: the program under usr/lib/zephrix and a
    // relative link in usr/bin, so this copy counts as installed and keeps its data in the
    // configuration folder.
    fs::create_directories(root / "usr/lib/zephrix");
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "windows");
    fs::copy(fs::path(ZEPHRIX_PROGRAM), root / "usr/lib/zephrix/zephrix");
    fs::create_symlink("../lib/zephrix/zephrix", root / "usr/bin/zephrix");
    std::ofstream(root / "windows" / "logow.sys") << Bitmap(1);
    // The logo could be replaced: only the backup stands in the way.
    fs::permissions(root, fs::perms::all);
    fs::permissions(root / "windows", fs::perms::all);
    fs::permissions(root / "windows" / "logow.sys", fs::perms::all);

    // A user whose home cannot be written, as "nobody" is.
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME HOME=/nonexistent WINDIR=" +
        (root / "windows").string() + " " + (root / "usr/bin/zephrix").string() + " /AUTO 2>" +
        (root / "stderr.txt").string();
    // The lambda runs as another user and its result comes back here; 99 marks an end by signal,
    // kept apart from the expected 1.
    const int status = testsupport::RunUnprivileged([&] {
        const int result = std::system(command.c_str());
        return WIFEXITED(result) ? WEXITSTATUS(result) : 99;
    });
    EXPECT_EQ(status, 1);
    std::ifstream err(root / "stderr.txt");
    const std::string messages(std::istreambuf_iterator<char>(err), {});
    // With XDG_CONFIG_HOME unset, the configuration folder comes from HOME, giving
    // /nonexistent/.config/zephrix/; the opening parenthesis starts a reason whose text is left
    // open.
    EXPECT_NE(messages.find("Unable to write to /nonexistent/.config/zephrix/ ("), std::string::npos)
        << messages;
    // An installed copy that cannot back up leaves the user's logo exactly as it was.
    EXPECT_EQ(Contents(root / "windows" / "logow.sys"), Bitmap(1));
    // The second logo is not created either: the run installs neither logo.
    EXPECT_FALSE(fs::exists(root / "windows" / "logos.sys"));
    fs::remove_all(root);
}

TEST(ZephrixProgram, TheAutomaticRunNeedsNoWindowModuleAndTheWindowNamesItWhenMissing) {
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-module-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "app");
    fs::create_directories(root / "windows");
    // Only the program is copied, so the window module is absent beside it.
    fs::copy(fs::path(ZEPHRIX_PROGRAM), root / "app" / "zephrix");
    std::ofstream(root / "windows" / "logow.sys") << Bitmap(1);
    const auto run = [&](const std::string& arguments) {
        // A display is named but never reached: the module is looked for first.
        return RunCopiedProgram(root, "env -u WAYLAND_DISPLAY DISPLAY=:none", arguments);
    };

    // The backup box cannot be shown as a dialog; its text goes to stderr and the run goes on.
    const auto [autoStatus, autoMessages] = run(" /AUTO");
    // The automatic run succeeds without the window module, even with a display named.
    EXPECT_EQ(autoStatus, 0) << autoMessages;
    EXPECT_NE(autoMessages.find("A Backup of your existing logow.sys has been done"), std::string::npos)
        << autoMessages;
    // The second logo is still made at full size.
    EXPECT_EQ(fs::file_size(root / "windows" / "logos.sys"), 129078u);

    // The same settings without /AUTO: the window needs the module, so the run fails with 1 and
    // names the path where the module was looked for, beside the program.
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
    // A message file in Arabic script, so the run has complex script to draw.
    std::ofstream(root / "app" / "zephrix.txt")
        << "[Header]\nFormat=SINGLE\nDescription=الحاسوب\n[Data]\nسيتوقف الحاسوب بعد 15 ثانية\n";
    // The notice carries the exact path the module was looked for at, beside the copied program.
    const std::string notice =
        "zephrix: complex scripts cannot be shaped and are drawn plainly: cannot load the module " +
        (root / "app" / "text_shaping.so").string();
    const auto version = [&] {
        // popen captures only standard output, so the shaping note must appear there for --version
        // to pass the checks below.
        const std::string command = (root / "app" / "zephrix").string() + " --version";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
            // pclose waits for the child, so the output is complete; its status is not checked.
            pclose(pipe);
        }
        return output;
    };
    const auto count = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        // Searching again from at + 1 counts overlapping matches too: "aa" in "aaa" counts 2.
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };

    const auto [status, messages] = RunCopiedProgram(root, "env -u DISPLAY -u WAYLAND_DISPLAY", " /AUTO");
    EXPECT_EQ(status, 0) << messages;
    // Exactly once per run: a repeated notice fails this.
    EXPECT_EQ(count(messages, notice), 1u) << messages;
    EXPECT_EQ(fs::file_size(root / "windows" / "logos.sys"), 129078u);
    EXPECT_NE(
        version().find("complex scripts cannot be shaped and are drawn plainly: cannot load the module"),
        std::string::npos);

    // With the shaping module copied beside the program, the same run must say nothing about
    // complex scripts, and --version neither.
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
    // Only the program is copied, so no window module is there to load.
    fs::copy(fs::path(ZEPHRIX_PROGRAM), root / "app" / "zephrix");
    fs::create_directories(root / "caller");
    // A regular file, given below as the picture folder, so writing the pictures must fail.
    std::ofstream(root / "a-file") << "";
    // A display is named: the pictures never open a window or load the window module for a box.
    const auto run = [&](const std::string& arguments) {
        // The shell first changes into caller, so a relative --plymouth folder resolves there and
        // not beside the program.
        return RunCopiedProgram(
            root, "cd " + (root / "caller").string() + " && env -u WAYLAND_DISPLAY DISPLAY=:none", arguments);
    };

    // A relative folder is the caller's, not the program's.
    const auto [status, messages] = run(" /AUTO --plymouth pictures");
    EXPECT_EQ(status, 0) << messages;
    // Success prints nothing at all on stderr.
    EXPECT_EQ(messages, "");
    for (const char* name : {"logow.png", "logos.png"}) {
        pg::TPixelGraphic picture;
        ASSERT_NO_THROW(picture.LoadFromFile((root / "caller" / "pictures" / name).string())) << name;
        EXPECT_EQ(picture.Width(), 640);
        EXPECT_EQ(picture.Height(), 400);
    }
    // WINDIR names root/windows, which is never created here; it stays absent, so the pictures run
    // touches no logo.
    EXPECT_FALSE(fs::exists(root / "windows"));

    struct TCase {
        std::string Arguments;
        std::string Message;
    };
    // Each case is checked by the start of stderr only; the file-as-folder case leaves its reason
    // after "Logo Randomizer: " open.
    const TCase errors[] = {
        {" /AUTO --plymouth",
         "zephrix: --plymouth needs the folder for the pictures: zephrix /AUTO --plymouth DIR\n"},
        {" --plymouth pictures", "zephrix: --plymouth works only with /AUTO: zephrix /AUTO --plymouth DIR\n"},
        {" /AUTO --plymouth " + (root / "a-file").string(), "Logo Randomizer: "},
    };
    for (const TCase& c : errors) {
        const auto [errorStatus, errorMessages] = run(c.Arguments);
        EXPECT_EQ(errorStatus, 1) << c.Arguments;
        // substr of shorter output gives a shorter string, which fails the comparison, so a
        // truncated message cannot pass.
        EXPECT_EQ(errorMessages.substr(0, c.Message.size()), c.Message) << c.Arguments;
    }
    fs::remove_all(root);
}

// A portable copy of the program in `root`/app with the Windows folder `root`/windows.
void MakePortableCopy(const fs::path& root) {
    // Removing the root first gives every call an empty copy, as the loops below need.
    fs::remove_all(root);
    fs::create_directories(root / "app");
    fs::create_directories(root / "windows");
    fs::copy(fs::path(ZEPHRIX_PROGRAM), root / "app" / "zephrix");
}

std::size_t EntryCount(const fs::path& folder) {
    // directory_iterator lists direct entries only, without "." and "..", so this counts what sits
    // in the folder itself.
    return std::size_t(std::distance(fs::directory_iterator(folder), {}));
}

// Root running the program on a Windows folder (or a picture folder) that a user may write: nothing
// the user planted steers a write or a copy elsewhere, special files stay, every refusal names what
// was refused and fails the run, and a planted file's set-id and world-write bits are not kept.
TEST(ZephrixProgram, RootIsNotSteeredByWhatAUserPlantedWhereItWrites) {
    // Only root can create files owned by another user and run the program with more rights than
    // that user.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can be tricked this way";
    constexpr uid_t nobody = testsupport::kNobody;
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-planted-" + std::to_string(::getpid()));
    // secret is root-only (mode 0600) and outside the Windows folder; a write that followed a
    // planted link would change it.
    const fs::path windows = root / "windows", logo = windows / "logow.sys", secret = root / "secret";
    const auto plantLink = [&](const fs::path& link) {
        // The link is made by root, then lchown gives the link itself, not its target, to nobody,
        // so it looks planted by another user.
        fs::create_symlink(secret, link);
        ::lchown(link.c_str(), nobody, nobody);
    };
    struct TCase {
        const char* Name;
        std::function<void()> Plant;
        std::string Arguments;
        // The expected exit status; every case but the last expects 1.
        int Status;
        std::string Said; // a part of stderr
    };
    const TCase cases[] = {
        {"a link to a root-only file", [&] { plantLink(logo); }, " /AUTO", 1,
         "the link \"" + logo.string() + "\" is not followed, since another user could have made it"},
        {"a link under the second logo's name", [&] { plantLink(windows / "logos.sys"); }, " /AUTO", 1,
         "the link \"" + (windows / "logos.sys").string() + "\" is not followed"},
        {"a FIFO", [&] { ::mkfifo(logo.c_str(), 0666); }, " /AUTO", 1, "it is a FIFO, not a regular file"},
        {"a device", [&] { ::mknod(logo.c_str(), S_IFCHR | 0666, makedev(1, 3)); }, " /AUTO", 1,
         "it is a device, not a regular file"},
        {"a folder", [&] { fs::create_directories(logo / "inside"); }, " /AUTO", 1,
         "it is a folder, not a regular file"},
        {"a link among the pictures", [&] { plantLink(windows / "logow.png"); },
         " /AUTO --plymouth " + windows.string(), 1,
         "the link \"" + (windows / "logow.png").string() + "\" is not followed"},
        {"a logo with set-id bits",
         [&] {
             // A logo owned by nobody with setuid, setgid and every rwx bit, which root must
             // replace without keeping those bits.
             std::ofstream(logo) << Bitmap(1);
             ::chown(logo.c_str(), nobody, nobody);
             ::chmod(logo.c_str(), 06777);
         },
         " /AUTO", 0, ""},
    };
    // Each case starts from a fresh copy and a fresh secret, so one case's leftovers cannot affect
    // the next.
    for (const TCase& c : cases) {
        MakePortableCopy(root);
        std::ofstream(secret) << "root's secret";
        ::chmod(secret.c_str(), 0600);
        ::chown(windows.c_str(), nobody, nobody);
        // The file is planted only once the folder is nobody's, as a user could do it.
        c.Plant();
        // Counted after planting, so a refused run must leave exactly what was planted.
        const std::size_t planted = EntryCount(windows);
        const auto [status, said] = RunCopiedProgram(root, "env -u DISPLAY -u WAYLAND_DISPLAY", c.Arguments);
        EXPECT_EQ(status, c.Status) << c.Name << ": " << said;
        EXPECT_NE(said.find(c.Said), std::string::npos) << c.Name << ": " << said;
        // Whatever the case, root's file keeps its text: no write went through a link.
        EXPECT_EQ(Contents(secret), "root's secret") << c.Name;
        // A failed run must leave no backup in app.
        EXPECT_FALSE(fs::exists(root / "app" / "logow.sys") && c.Status != 0) << c.Name << ": no backup";
        if (c.Status != 0) {
            EXPECT_EQ(EntryCount(windows), planted) << c.Name << ": nothing written";
        }
    }
    // The last case: the new logo is root's, with the planted file's permission bits less those.
    struct stat st {};
    ::stat(logo.c_str(), &st);
    // The new logo gets the planted bits less set-id (06000) and world write (0002): 06777 becomes
    // 0775.
    EXPECT_EQ(st.st_mode & 07777, 0775u);
    EXPECT_EQ(Contents(root / "app" / "logow.sys"), Bitmap(1));
    ::stat((root / "app" / "logow.sys").c_str(), &st);
    // The backup carries the same 0775 bits, so neither copy keeps set-id or world-write.
    EXPECT_EQ(st.st_mode & 07777, 0775u) << "the backup neither";
    fs::remove_all(root);
}

// An old logo the user may not read is reported as such, not as a folder that cannot be written.
TEST(ZephrixProgram, AnOldLogoThatCannotBeReadIsSaidSo) {
    // Only root can make a file that the unprivileged user cannot read.
    if (::geteuid() != 0) GTEST_SKIP() << "needs another user's private file";
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-private-" + std::to_string(::getpid()));
    MakePortableCopy(root);
    // Root writes the logo, then mode 0600 shuts every other user out of it.
    std::ofstream(root / "windows" / "logow.sys") << Bitmap(1);
    ::chmod((root / "windows" / "logow.sys").c_str(), 0600);
    // Mode 0777 on the folders makes sure writing is not what fails, only reading the logo.
    for (const fs::path& folder : {root, root / "app", root / "windows"}) ::chmod(folder.c_str(), 0777);
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY WINDIR=" + (root / "windows").string() +
                                " " + (root / "app" / "zephrix").string() + " /AUTO 2>" +
                                (root / "stderr.txt").string();
    const int status = testsupport::RunUnprivileged([&] {
        const int result = std::system(command.c_str());
        return WIFEXITED(result) ? WEXITSTATUS(result) : 99;
    });
    EXPECT_EQ(status, 1);
    // Exact stderr: the read failure is named first, then what it means for the backup and the
    // logo.
    EXPECT_EQ(
        Contents(root / "stderr.txt"),
        "Logo Randomizer: Cannot open file \"" + (root / "windows" / "logow.sys").string() +
            "\". Permission denied: reading the logo failed, so its backup could not be made and no logo "
            "is installed.\n");
    // Only the old logo remains: no second logo and no temporary.
    EXPECT_EQ(EntryCount(root / "windows"), 1u);
    fs::remove_all(root);
}

// Runs started together: each one ends well, and the one backup is the user's logo, whole.
TEST(ZephrixProgram, RunsAtOnceShareOneWholeBackup) {
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-together-" + std::to_string(::getpid()));
    // Three rounds, since the interleaving of the runs differs each time.
    for (int round = 0; round < 3; ++round) {
        MakePortableCopy(root);
        std::ofstream(root / "windows" / "logow.sys") << Bitmap(1);
        std::vector<std::unique_ptr<testsupport::TChild>> runs;
        // Three runs are started without waiting, each with empty display variables and its own
        // stderr file.
        for (int i = 0; i < 3; ++i)
            runs.push_back(std::make_unique<testsupport::TChild>(
                std::vector<std::string>{(root / "app" / "zephrix").string(), "/AUTO"},
                std::map<std::string, std::string>{
                    {"WINDIR", (root / "windows").string()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                (root / ("stderr" + std::to_string(i))).string()));
        for (int i = 0; i < 3; ++i) {
            // Each run must exit with 0 within two minutes; on failure its own stderr is printed.
            EXPECT_EQ(runs[std::size_t(i)]->WaitExit(std::chrono::minutes(2)), std::optional<int>(0))
                << Contents(root / ("stderr" + std::to_string(i)));
        }
        // The single backup holds the user's logo whole, never a logo another run installed.
        EXPECT_EQ(Contents(root / "app" / "logow.sys"), Bitmap(1));
        // A run that starts after another installed logos.sys backs that one up, as the first it found.
        const bool second = fs::exists(root / "app" / "logos.sys");
        // This backup exists only when a run found logos.sys already installed by another; then it
        // must be a full logo.
        if (second) {
            EXPECT_EQ(fs::file_size(root / "app" / "logos.sys"), 129078u);
        }
        // The program plus the logow.sys backup, plus one when logos.sys was backed up too (true
        // adds 1); a temporary would raise the count.
        EXPECT_EQ(EntryCount(root / "app"), 2u + second) << "the program and the backups, no temporary";
        EXPECT_EQ(EntryCount(root / "windows"), 2u) << "two logos, no temporary";
        for (const char* name : {"logow.sys", "logos.sys"})
            EXPECT_EQ(fs::file_size(root / "windows" / name), 129078u);
    }
    fs::remove_all(root);
}

// Runs killed at random moments: the logo is always the old one or a whole new one, the backup is
// missing or whole, and the next run clears whatever temporary a kill left.
TEST(ZephrixProgram, KilledRunsNeverLoseALogoOrItsBackup) {
    const fs::path root = fs::temp_directory_path() / ("zephrix-e2e-killed-" + std::to_string(::getpid()));
    MakePortableCopy(root);
    std::ofstream(root / "windows" / "logow.sys") << Bitmap(1);
    // Seeded from random_device, so the kill moments differ between test runs.
    std::mt19937 random(std::random_device{}());
    const auto program = (root / "app" / "zephrix").string();
    const std::map<std::string, std::string> env{
        {"WINDIR", (root / "windows").string()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    // Twelve rounds of starting a run and killing it part way.
    for (int round = 0; round < 12; ++round) {
        if (round % 4 == 0) { // as on a first run: the user's logo, and no backup yet
            for (const char* name : {"logow.sys", "logos.sys"}) {
                // Removing a file that is not there returns false without an error, so the reset
                // works from any state.
                fs::remove(root / "app" / name);
                fs::remove(root / "windows" / name);
            }
            std::ofstream(root / "windows" / "logow.sys") << Bitmap(1);
        }
        // Each run is killed after 20 to 600 ms with SIGKILL, which cannot be caught, so the
        // program gets no chance to clean up.
        testsupport::TChild run({program, "/AUTO"}, env);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution(20, 600)(random)));
        ::kill(run.Pid(), SIGKILL);
        // Waiting reaps the killed child before its files are inspected.
        run.WaitExit(std::chrono::minutes(1));
        const std::string logo = Contents(root / "windows" / "logow.sys");
        // The logo is either the user's bitmap, when the kill came first, or a full-size new logo:
        // never a partial one.
        EXPECT_TRUE(logo == Bitmap(1) || logo.size() == 129078u) << "round " << round << ": " << logo.size();
        if (fs::exists(root / "app" / "logow.sys")) {
            // A backup, when present, holds the user's logo whole.
            EXPECT_EQ(Contents(root / "app" / "logow.sys"), Bitmap(1)) << "round " << round;
        }
    }
    // A last run, not killed, must succeed after all the kills.
    testsupport::TChild last({program, "/AUTO"}, env);
    EXPECT_EQ(last.WaitExit(std::chrono::minutes(2)), std::optional<int>(0));
    // Only the two logos: any temporary that a kill left has been cleared.
    EXPECT_EQ(EntryCount(root / "windows"), 2u) << "no temporary left";
    // The program and the logow.sys backup, plus the logos.sys backup if a run made one.
    EXPECT_EQ(EntryCount(root / "app"), 2u + fs::exists(root / "app" / "logos.sys"));
    fs::remove_all(root);
}

} // namespace
