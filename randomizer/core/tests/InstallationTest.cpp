// Installing the logos, the one-time backups and the Startup shortcut.
#include "FormFixture.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/ReplacingFileStream.h"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>

namespace zephrix::test {
namespace {

// Within `tolerance` in every channel: the palette of a reduced logo holds only nearby colours.
bool Near(pg::TRGB a, pg::TRGB b, int tolerance) {
    // Each channel is compared on its own, and all three must be within the tolerance. For
    // example, RGB(0,128,128) and RGB(4,124,130) are near at tolerance 8.
    auto near = [&](int x, int y) { return std::abs(x - y) <= tolerance; };
    return near(pg::GetRValue(a), pg::GetRValue(b)) && near(pg::GetGValue(a), pg::GetGValue(b)) &&
           near(pg::GetBValue(a), pg::GetBValue(b));
}

TEST_F(FormTest, InstallsTwoLogoFilesOfTheSystemFormat) {
    TfmZephrix& form = CreatedForm();
    // Writes both logos into the fixture's Windows folder. Nothing was there before, so no backup
    // is involved.
    form.InstallLogos();
    // The first logo's default background is teal, the last one's black: each lands in its file.
    const std::pair<const char*, pg::TRGB> logos[] = {{"logow.sys", pg::RGB(0, 128, 128)},
                                                      {"logos.sys", pg::RGB(0, 0, 0)}};
    for (const auto& [name, background] : logos) {
        const std::string bytes = Read(Win(name));
        // 129078 bytes is a 256-colour BMP of 320 by 400: 14 + 40 header bytes, a 1024-byte
        // palette (256 × 4), and 128000 pixel bytes. Rows of 320 bytes need no padding.
        ASSERT_EQ(bytes.size(), 129078u) << name;
        pg::TPixelGraphic logo;
        logo.LoadFromFile(Win(name).c_str());
        EXPECT_EQ(logo.Width(), 320);
        EXPECT_EQ(logo.Height(), 400);
        EXPECT_EQ(logo.PixelFormat(), pg::pf8Bit);
        EXPECT_EQ(logo.PaletteCount(), 256);
        // Two opposite corners show the background. The tolerance allows for the colour reduction
        // to 256 entries.
        for (const pg::TRGB corner : {logo.GetPixelColor(0, 0), logo.GetPixelColor(319, 399)})
            EXPECT_TRUE(Near(corner, background, 8)) << name << " " << std::hex << corner;
    }
    EXPECT_FALSE(fs::exists(Win("logow.bmp")));
    EXPECT_FALSE(fs::exists(Win("logos.bmp")));
    // The folder holds exactly the two .sys files: no intermediate bitmap or temporary file is
    // left.
    EXPECT_EQ(std::distance(fs::directory_iterator(Root / "win"), {}), 2);
}

TEST_F(FormTest, BackupsAreTakenOnceWithTheirMessagesInOrder) {
    Write(Win("logow.sys"), Bitmap(1));
    Write(Win("logos.sys"), Bitmap(2));
    // The first automatic run backs up both existing logos into the portable folder and reports
    // each one, logow.sys before logos.sys.
    CreatedForm({"/AUTO"});
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0].Text, "A Backup of your existing logow.sys has been done");
    EXPECT_EQ(Boxes[1].Text, "A Backup of your existing logos.sys has been done");
    EXPECT_EQ(Boxes[0].Type, platform::TMsgDlgType::mtInformation);
    ASSERT_TRUE(Boxes[0].Position.has_value());
    EXPECT_EQ(Boxes[0].Position->X, 100);
    EXPECT_EQ(Boxes[0].Position->Y, 80);
    // The backup holds the old bytes, while the logo in the Windows folder is already the new
    // 129078-byte one.
    EXPECT_EQ(Read(Prog("logow.sys")), Bitmap(1));
    EXPECT_EQ(Read(Win("logow.sys")).size(), 129078u);
    Boxes.clear();
    // A second run finds both backups in place: it shows no message and keeps the backups as they
    // were, not the logos it has just installed.
    CreatedForm({"/AUTO"});
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Read(Prog("logos.sys")), Bitmap(2));
}

TEST_F(FormTest, AMissingLogoIsNeitherBackedUpNorReported) {
    Write(Win("logow.sys"), Bitmap(1));
    CreatedForm({"/AUTO"});
    // Only the existing logo gets a backup and a message. The missing logos.sys is still
    // installed.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_FALSE(fs::exists(Prog("logos.sys")));
    EXPECT_TRUE(fs::exists(Win("logos.sys")));
}

TEST_F(FormTest, OneLogoModeReplacesOnlyItsFile) {
    Write(Win("logos.sys"), "kept");
    // "Only One=1" in [General] switches to the one-logo mode: only logow.sys is written, and
    // logos.sys keeps its text.
    Write(Prog("zephrix.INI"), "[General]\nOnly One=1\n");
    TfmZephrix& form = CreatedForm();
    form.InstallLogos();
    EXPECT_EQ(Read(Win("logow.sys")).size(), 129078u);
    EXPECT_EQ(Read(Win("logos.sys")), "kept");
}

TEST_F(FormTest, AnUnwritableWindowsFolderIsReportedAndNothingIsLost) {
    Write(Win("logow.sys"), "old w");
    TfmZephrix& form = CreatedForm();
    // A trailing slash after a file name makes every path below it fail, so the write fails
    // without touching the file itself.
    form.WinDir = Win("logow.sys") + "/"; // not a folder: nothing can be written there
    form.Dispatch([&] { form.InstallLogos(); });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Logo Randomizer");
    EXPECT_EQ(Read(Win("logow.sys")), "old w");
}

TEST_F(FormTest, AFullDiskLeavesTheOldLogosAndNoTemporaryFiles) {
    Write(Win("logow.sys"), "old w");
    Write(Win("logos.sys"), "old s");
    // The backups are already in place, so the one message expected below comes from the failed
    // write and not from a backup.
    Write(Prog("logow.sys"), Bitmap(1)); // taken when the window showed
    Write(Prog("logos.sys"), Bitmap(2));
    TfmZephrix& form = CreatedForm();
    {
        // 65536 bytes is about half of the 129078-byte logo. The block ends the limit before the
        // checks and before the fixture removes its folder.
        const TFileSizeLimit full(64 * 1024); // half a logo
        form.Dispatch([&] { form.InstallLogos(); });
    }
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Stream write error.");
    EXPECT_EQ(Read(Win("logow.sys")), "old w");
    EXPECT_EQ(Read(Win("logos.sys")), "old s");
    // Both old logos are intact and the folder has only its two files, so the partly written
    // temporaries were removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(Root / "win"), {}), 2);
}

TEST_F(FormTest, ALogoWhoseBackupCannotBeMadeIsNotReplaced) {
    // An installed program whose configuration folder cannot be made (a file stands in its way).
    fs::create_directories(Root / "usr/lib/zephrix");
    fs::create_directories(Root / "usr/bin");
    fs::create_symlink("../lib/zephrix/zephrix", Root / "usr/bin/zephrix");
    // A non-empty ProgramFile reached through a link in usr/bin makes this an installed program.
    // Its backups then go under XDG_CONFIG_HOME/zephrix, which cannot be made because "blocked" is
    // a file.
    ProgramFile = (Root / "usr/lib/zephrix/zephrix").string();
    Write((Root / "blocked").string(), "");
    ::setenv("XDG_CONFIG_HOME", (Root / "blocked").c_str(), 1);
    const std::string folder = (Root / "blocked/zephrix/").string();
    Write(Win("logow.sys"), Bitmap(1));

    // Automatic mode says why and installs nothing.
    MakeForm();
    try {
        Form->FormCreate({"/AUTO"});
        // Reached only if FormCreate returned without throwing.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + folder +
                                             " (Not a directory): the backup of " + Win("logow.sys") +
                                             " could not be made, so no logo is installed.");
    }
    // The error is thrown to the caller and does not go through the Terminate service.
    EXPECT_EQ(Terminations, 0);

    // The window reports it when it shows and on "Save Logos", and stays usable.
    TfmZephrix& form = CreatedForm();
    // Showing the window and "Save Logos" each report the failure once. The button is enabled
    // again afterwards.
    form.Dispatch([&] { form.FormShow(); });
    form.Dispatch([&] { form.btSaveLogos.Click(); });
    ASSERT_EQ(Boxes.size(), 2u);
    for (const auto& box : Boxes) {
        EXPECT_EQ(box.Caption, "Logo Randomizer");
        EXPECT_EQ(box.Text.rfind("Unable to write to " + folder, 0), 0u) << box.Text;
    }
    EXPECT_TRUE(form.btSaveLogos.Enabled());
    EXPECT_EQ(Read(Win("logow.sys")), Bitmap(1));
    // Neither logo is installed, although logos.sys had nothing to back up.
    EXPECT_FALSE(fs::exists(Win("logos.sys")));

    // Once the backup can be made, "Save Logos" makes it first and then installs.
    ::setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
    Boxes.clear();
    // The next click succeeds without reopening the window, so the configuration folder is
    // resolved again on each save.
    form.btSaveLogos.Click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "A Backup of your existing logow.sys has been done");
    EXPECT_EQ(Read((Root / "config/zephrix/logow.sys").string()), Bitmap(1));
    EXPECT_EQ(fs::file_size(Win("logow.sys")), 129078u);
}

TEST_F(FormTest, LogosAreWrittenThroughSymbolicLinks) {
    fs::create_directories(Root / "real");
    Write((Root / "real" / "w.sys").string(), Bitmap(1));
    fs::create_symlink(Root / "real" / "w.sys", Win("logow.sys"));
    // The link is kept and its target receives the new logo.
    CreatedForm().InstallLogos();
    EXPECT_TRUE(fs::is_symlink(Win("logow.sys")));
    EXPECT_EQ(fs::file_size(Root / "real" / "w.sys"), 129078u);
}

// A backup in place is the user's first logo: a link, or anything but a whole bitmap, is refused
// rather than taken for it, and nothing is installed.
TEST_F(FormTest, ABackupInPlaceThatIsNoWholeBitmapOrALinkStopsTheInstallation) {
    const std::string logo = Win("logow.sys"), backup = Prog("logow.sys");
    // The first 70 bytes of a bitmap: the start of a real file, cut off.
    const std::string cut = Bitmap(1).substr(0, 70);
    struct TCase {
        const char* Name;
        std::function<void()> Plant;
        std::string Message;
    };
    // Every case shares this end of the message; only the reason before it differs.
    const std::string why = ", so it cannot be the copy of " + logo + " and no logo is installed.";
    const TCase cases[] = {
        {"a link to a bitmap",
         [&] {
             Write(Prog("elsewhere.bmp"), Bitmap(1));
             fs::create_symlink(Prog("elsewhere.bmp"), backup);
         },
         "The backup " + backup + " is a link" + why},
        {"a link that leads nowhere", [&] { fs::create_symlink(Prog("nowhere.bmp"), backup); },
         "The backup " + backup + " is a link" + why},
        {"a text", [&] { Write(backup, "not a picture"); },
         "The backup " + backup + " is not a whole bitmap" + why},
        {"a cut bitmap", [&] { Write(backup, cut); },
         "The backup " + backup + " is not a whole bitmap" + why},
        {"a folder", [&] { fs::create_directories(backup); },
         "Cannot open file \"" + backup +
             "\": it is a folder, not a regular file: the backup cannot be read" + why},
    };
    for (const TCase& c : cases) {
        Write(logo, Bitmap(2));
        c.Plant();
        MakeForm();
        // In automatic mode the refusal is thrown and shown in no message box.
        try {
            Form->FormCreate({"/AUTO"});
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.Message) << c.Name;
        }
        EXPECT_EQ(Read(logo), Bitmap(2)) << c.Name;
        EXPECT_FALSE(fs::exists(Win("logos.sys"))) << c.Name;
        EXPECT_TRUE(Boxes.empty()) << c.Name;
        // Clears the backup for the next case. remove_all deletes a link, not its target.
        fs::remove_all(backup);
    }
}

// The logo in place is read for its backup; what cannot be read, or is no whole bitmap, is said
// as such and left where it is. What is no file at all is no logo, and is never replaced.
TEST_F(FormTest, AnOldLogoThatCannotBeBackedUpIsLeftAndSaidWhy) {
    const std::string logo = Win("logow.sys");
    const std::string failed =
        ": reading the logo failed, so its backup could not be made and no logo is installed.";
    struct TCase {
        const char* Name;
        std::function<void()> Plant;
        std::string Message;
    };
    // Only root can hand files to another user, so the last case runs only as root. Otherwise its
    // empty message skips it.
    const bool root = ::geteuid() == 0;
    // A FIFO or folder at the logo path fails when the logo is created. A link to a FIFO fails
    // earlier, when the logo is read for its backup, and so carries the "failed" ending.
    const TCase cases[] = {
        {"a FIFO", [&] { ::mkfifo(logo.c_str(), 0644); },
         "Cannot create file \"" + logo + "\": it is a FIFO, not a regular file"},
        {"a folder", [&] { fs::create_directories(logo); },
         "Cannot create file \"" + logo + "\": it is a folder, not a regular file"},
        {"a link to a FIFO",
         [&] {
             ::mkfifo(Prog("fifo").c_str(), 0644);
             fs::create_symlink(Prog("fifo"), logo);
         },
         "Cannot open file \"" + logo + "\": it is a FIFO, not a regular file" + failed},
        {"a text", [&] { Write(logo, "not a picture"); },
         "The logo " + logo + " is not a whole bitmap: it is left as it is, and no logo is installed."},
        {"a cut bitmap", [&] { Write(logo, Bitmap(1).substr(0, 70)); },
         "The logo " + logo + " is not a whole bitmap: it is left as it is, and no logo is installed."},
        // Root copying a private file into a backup that others may read.
        {"another user's link in a folder that user owns",
         [&] {
             // A private file (mode 0600), reached through a link that is owned, together with the
             // Windows folder, by another user id.
             Write(Prog("private"), Bitmap(3));
             ::chmod(Prog("private").c_str(), 0600);
             fs::create_symlink(Prog("private"), logo);
             ::lchown(logo.c_str(), 65534, 65534);
             ::chown(Win("").c_str(), 65534, 65534);
         },
         root ? "Cannot open file \"" + logo + "\": the link \"" + logo +
                    "\" is not followed, since another user could have made it" + failed
              : ""},
    };
    for (const TCase& c : cases) {
        if (c.Message.empty()) continue; // needs root
        c.Plant();
        MakeForm();
        try {
            Form->FormCreate({"/AUTO"});
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.Message) << c.Name;
        }
        // In every case no backup is made and no logos.sys is written.
        EXPECT_FALSE(fs::exists(Prog("logow.sys"))) << c.Name;
        EXPECT_FALSE(fs::exists(Win("logos.sys"))) << c.Name;
        // Clears the case. Handing the folder back to user 0 has an effect only when run as root.
        fs::remove_all(logo);
        ::chown(Win("").c_str(), 0, 0);
    }
}

TEST_F(FormTest, ALogoThatLeadsToItsOwnBackupIsNeverWrittenThrough) {
    Write(Prog("logow.sys"), Bitmap(1));
    // The logo is a link to its own backup, so writing the logo would overwrite the backup.
    fs::create_symlink(Prog("logow.sys"), Win("logow.sys"));
    MakeForm();
    try {
        Form->FormCreate({"/AUTO"});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "The logo " + Win("logow.sys") + " leads to its backup " +
                                             Prog("logow.sys") +
                                             ", which is never overwritten, so no logo is installed.");
    }
    // The backup still has its bytes, and logos.sys was not installed either.
    EXPECT_EQ(Read(Prog("logow.sys")), Bitmap(1));
    EXPECT_FALSE(fs::exists(Win("logos.sys")));
}

// Two runs at once: the backup the other run completed a moment earlier is the backup, if whole.
TEST_F(FormTest, ABackupAnotherRunMadeMeanwhileIsTakenIfWhole) {
    for (const bool whole : {true, false}) {
        Write(Win("logow.sys"), Bitmap(1));
        // At the Synced step of this run's backup, the hook writes a backup as another run would,
        // and only if none exists yet. The whole or cut version decides whether it is accepted.
        platform::replacing_seam::SetStepHook([&](platform::replacing_seam::TStep step) {
            if (step == platform::replacing_seam::TStep::Synced && !fs::exists(Prog("logow.sys")))
                Write(Prog("logow.sys"), whole ? Bitmap(1) : "cut");
        });
        MakeForm();
        if (whole) {
            Form->FormCreate({"/AUTO"});
            // A backup made by the other run is taken as is, with no message, and the installation
            // goes on.
            EXPECT_TRUE(Boxes.empty()) << "the other run told of its backup";
            EXPECT_EQ(fs::file_size(Win("logow.sys")), 129078u);
        } else {
            EXPECT_THROW(Form->FormCreate({"/AUTO"}), std::runtime_error);
            EXPECT_EQ(Read(Win("logow.sys")), Bitmap(1));
        }
        platform::replacing_seam::SetStepHook(nullptr);
        // The portable folder holds only the backup: this run's own temporary file was removed.
        EXPECT_EQ(std::distance(fs::directory_iterator(Root / "prog"), {}), 1) << "no temporary left";
        // Resets both files so the second pass starts from the same state.
        fs::remove(Prog("logow.sys"));
        fs::remove(Win("logos.sys"));
    }
}

// A kill while the backup is written leaves no backup at all, so the next run makes a whole one of
// the logo still in place.
TEST_F(FormTest, AKillWhileBackingUpLeavesNoCutBackup) {
    Write(Win("logow.sys"), Bitmap(1));
    // The child kills itself at the first step of writing the backup. The parent checks what the
    // kill left on disk.
    const pid_t child = ::fork();
    if (child == 0) {
        platform::replacing_seam::SetStepHook([](platform::replacing_seam::TStep) { ::raise(SIGKILL); });
        MakeForm().FormCreate({"/AUTO"});
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Holds only if the child died by a signal and did not reach _exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(fs::exists(Prog("logow.sys")));
    EXPECT_EQ(Read(Win("logow.sys")), Bitmap(1));
    // The portable folder is empty: neither a cut backup nor a temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(Root / "prog"), {}), 0);
    // The next run sees no backup and so copies the logo still in place.
    CreatedForm({"/AUTO"});
    EXPECT_EQ(Read(Prog("logow.sys")), Bitmap(1));
    EXPECT_EQ(fs::file_size(Win("logow.sys")), 129078u);
}

// A logo that cannot be put in place fails the installation, after the other logo had its turn.
TEST_F(FormTest, ALogoThatCannotBePutInPlaceFailsTheInstallation) {
    platform::replacing_seam::SetStepHook([&](platform::replacing_seam::TStep step) {
        // At the Named step, a folder with content appears where logow.sys is to go, so the new
        // file cannot take its place.
        if (step == platform::replacing_seam::TStep::Named && !fs::exists(Win("logow.sys")))
            fs::create_directories(Win("logow.sys") + "/inside"); // appears while the file is written
    });
    MakeForm();
    try {
        Form->FormCreate({"/AUTO"});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 checks that the message starts with this text; the reason after
        // the colon may vary.
        EXPECT_EQ(std::string(e.what()).rfind(
                      "The new logo could not be installed as " + Win("logow.sys") + ": ", 0),
                  0u)
            << e.what();
    }
    platform::replacing_seam::SetStepHook(nullptr);
    EXPECT_EQ(Terminations, 0);
    // logos.sys was still installed, and the Windows folder holds only the blocking folder and
    // logos.sys.
    EXPECT_EQ(fs::file_size(Win("logos.sys")), 129078u);
    EXPECT_EQ(std::distance(fs::directory_iterator(Root / "win"), {}), 2) << "no temporary left";
}

TEST_F(FormTest, StartupShortcutIsADesktopEntryStartingTheProgramInAutomaticMode) {
    TfmZephrix& form = CreatedForm();
    // Answering No leaves only the question, and no configuration folder is created.
    Answer = platform::TModalResult::mrNo;
    form.btStart.Click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(
        Boxes[0].Text,
        "A shortcut to Zephrix will be created in your Startup\r\nGroup. Are you sure you want to continue?");
    EXPECT_FALSE(fs::exists(Root / "config"));
    Answer = platform::TModalResult::mrYes;
    // Answering Yes twice: each click shows the question and the success message, so a second
    // shortcut over the first succeeds too.
    for (int round = 0; round < 2; ++round) {
        Boxes.clear();
        form.btStart.Click();
        ASSERT_EQ(Boxes.size(), 2u);
        EXPECT_EQ(Boxes[1].Text, "A shortcut has been successfully created on the StartUp folder");
    }
    const std::string entry = Read((Root / "config/autostart/Zephrix.desktop").string());
    // The entry starts the program's own path with /AUTO, the automatic mode the backup tests use.
    EXPECT_NE(entry.find("Exec=" + Prog("zephrix") + " /AUTO\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Comment=Shutdown logo randomizer\n"), std::string::npos) << entry;
}

TEST_F(FormTest, NoStartupFolderIsAnError) {
    TfmZephrix& form = CreatedForm();
    ::unsetenv("XDG_CONFIG_HOME");
    // HOME is saved so that it can be put back before the assertions, which may end the test
    // early.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::unsetenv("HOME");
    // With neither XDG_CONFIG_HOME nor HOME set there is no startup folder. This is reported in an
    // error box, not thrown.
    form.CreateStartupShortcut();
    if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "ERROR creating a shortcut to Zephrix on the StartUp folder");
    EXPECT_EQ(Boxes[0].Type, platform::TMsgDlgType::mtError);
}

} // namespace
} // namespace zephrix::test
