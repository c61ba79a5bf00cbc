// Start-up and the settings file: switch matching, defaults, clamping and the file a save writes.
#include "FormFixture.h"
#include "platform/ProfileFile.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>

namespace zephrix::test {
namespace {

TEST_F(FormTest, OnlyAFirstArgumentOfSlashAutoInAnyCaseSelectsAutomaticMode) {
    // Only a first argument equal to /AUTO, in any case, selects automatic mode. "AUTO", "-AUTO",
    // "/AUTOX", /AUTO in second place and no arguments all leave the window open.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"/AUTO"}, true},  {{"/auto"}, true},       {{"/Auto"}, true}, {{"AUTO"}, false},
        {{"-AUTO"}, false}, {{"x", "/AUTO"}, false}, {{}, false},       {{"/AUTOX"}, false},
    };
    for (const auto& [arguments, automatic] : cases) {
        // The count is reset so that each case is judged on its own run.
        Terminations = 0;
        CreatedForm(arguments);
        EXPECT_EQ(Terminations, automatic ? 1 : 0) << (arguments.empty() ? "" : arguments[0]);
        // Only the automatic run installs the logos.
        EXPECT_EQ(fs::exists(Win("logow.sys")), automatic);
        fs::remove(Win("logow.sys"));
        fs::remove(Win("logos.sys"));
    }
}

TEST_F(FormTest, AFreshSettingsFileHasTheDocumentedLayout) {
    TfmZephrix& form = CreatedForm();
    EXPECT_EQ(form.Pages.ActivePage(), "General");
    EXPECT_FALSE(form.Loading);
    form.SaveSettings();
    // Both logo sections share this layout, and the % placeholders take each section's own values.
    const std::string page =
        "Font=Arial\nSize=18\nPosition=1\nTextColor=%TC\nShadowColor=%SC\nEffect=1\nBold=0\n"
        "Italic=0\nColor1=%C1\nColor2=%C2\nColor3=%C3\nBackground=0\nBitmap=\nLine=%L\n";
    auto fill = [&](std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
        // Only the first occurrence of each placeholder is replaced, and each placeholder appears
        // once in the layout.
        for (const auto& [key, value] : values) text.replace(text.find(key), key.size(), value);
        return text;
    };
    const std::string expected = "[General]\nTextFile=zephrix.txt\nOnly One=0\n[First Logo]\n" +
                                 fill(page, {{"%TC", "65280"},
                                             {"%SC", "0"},
                                             {"%C1", "8421376"},
                                             {"%C2", "8421376"},
                                             {"%C3", "32768"},
                                             {"%L", "You can put your own text and colors here"}}) +
                                 "[Last Logo]\n" +
                                 fill(page, {{"%TC", "65535"},
                                             {"%SC", "128"},
                                             {"%C1", "0"},
                                             {"%C2", "8388608"},
                                             {"%C3", "0"},
                                             {"%L", "And here too. See the help file to find out how"}});
    // The whole file is compared, so the order of the keys and their decimal form are pinned too.
    EXPECT_EQ(Read(Prog("zephrix.INI")), expected);
}

TEST_F(FormTest, SettingsAreClampedAndWrittenBackCleaned) {
    // Every value here is out of range, malformed, in a hex notation or of the wrong case, and the
    // line is 1500 characters long.
    Write(Prog("zephrix.INI"),
          "[General]\nOnly One=3\n[First Logo]\nSize=4\nTextColor=0xFF\nBold=2\nPosition=5\n"
          "Effect=-7\nFont=courier new\nLine=" +
              std::string(1500, 'L') +
              "\n[Last Logo]\n"
              "Size=100\nBackground=$1\nFont=No Such Font\nColor2=junk\n");
    TfmZephrix& form = CreatedForm();
    // Size 4 is raised to 8 and size 100 lowered to 72.
    EXPECT_EQ(form.seFirst.Value(), 8);
    EXPECT_EQ(form.seLast.Value(), 72);
    // "0xFF" is read as hex, giving 255.
    EXPECT_EQ(form.bcFirstFontColor.Color(), 255);
    EXPECT_TRUE(form.cbBoldFirst.Checked());
    // Position 5 is clamped to 2, and Bold 2 counts as checked.
    EXPECT_EQ(form.rgFirst.ItemIndex(), 2);
    // An effect of -7 leaves the group with no item selected, index -1.
    EXPECT_EQ(form.rgFirstEffect.ItemIndex(), -1);
    // "$1" is read as the value 1.
    EXPECT_EQ(form.rgLastBackground.ItemIndex(), 1);
    EXPECT_EQ(form.bcLastColor1.Color(), 8388608);
    // The font name matches regardless of case and is shown with the list's own spelling.
    EXPECT_EQ(form.FirstFont.SelectedName(), "Courier New");
    EXPECT_EQ(form.LastFont.SelectedName(), "Arial"); // the first font of the list
    // The 1500-character line is cut to 1023 characters.
    EXPECT_EQ(form.edFirst.Text().size(), 1023u);
    // Only One=3 matches neither box, so both stay unchecked and "0" is saved.
    EXPECT_FALSE(form.cbOnlyFirst.Checked());
    EXPECT_FALSE(form.cbOnlyLast.Checked());
    form.SaveSettings();
    const platform::TIniFile ini(Prog("zephrix.INI"));
    EXPECT_EQ(ini.ReadString("General", "Only One", ""), "0");
    EXPECT_EQ(ini.ReadString("First Logo", "Size", ""), "8");
    EXPECT_EQ(ini.ReadString("First Logo", "TextColor", ""), "255");
    // Bold=2 is written back as 1.
    EXPECT_EQ(ini.ReadString("First Logo", "Bold", ""), "1");
    EXPECT_EQ(ini.ReadString("Last Logo", "Size", ""), "72");
    EXPECT_EQ(ini.ReadString("First Logo", "Font", ""), "Courier New");
}

TEST_F(FormTest, OnlyOneChecksItsBoxAtStartUp) {
    for (int only : {1, 2}) {
        Write(Prog("zephrix.INI"), "[General]\nOnly One=" + std::to_string(only) + "\n");
        TfmZephrix& form = CreatedForm();
        EXPECT_EQ(form.cbOnlyFirst.Checked(), only == 1);
        EXPECT_EQ(form.cbOnlyLast.Checked(), only == 2);
        // With one-logo mode on, rgFirst is hidden.
        EXPECT_FALSE(form.rgFirst.Visible());
    }
}

TEST_F(FormTest, ASaveThatRunsOutOfSpaceLeavesTheFileAsItWas) {
    // Room for the old file and a few more settings, but not for all of them.
    const std::string old = "[General]\nTextFile=zephrix.txt\n; " + std::string(500, '-') + "\n";
    Write(Prog("zephrix.INI"), old);
    TfmZephrix& form = CreatedForm();
    {
        // The limit gives room for the old file plus 100 bytes, which is too little for the full
        // settings.
        const TFileSizeLimit full(old.size() + 100);
        form.Dispatch([&] { form.btSaveExit.Click(); });
    }
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Unable to write to " + Prog("zephrix.INI") + ".");
    // The old file is kept byte for byte.
    EXPECT_EQ(Read(Prog("zephrix.INI")), old);
    // One entry left in the folder means no temporary file remains from the failed save.
    EXPECT_EQ(std::distance(fs::directory_iterator(Root / "prog"), {}), 1);
}

// The fuzz seeds and every stored finding of the settings reader load, save and load again; the
// sanitizer build turns any memory fault into a failure.
TEST_F(FormTest, SettingsFuzzSeedsAndFindingsLoadAndSave) {
    int files = 0;
    for (const char* folder : {"corpus/settings", "regressions/settings"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(ZX_FUZZ_DIR) / folder)) {
            // Hidden entries whose names start with a dot are skipped.
            if (entry.path().filename().string().front() == '.') continue;
            ++files;
            fs::copy_file(entry.path(), Prog("zephrix.INI"), fs::copy_options::overwrite_existing);
            TfmZephrix& form = CreatedForm();
            EXPECT_NO_THROW(form.SaveSettings()) << entry.path();
            EXPECT_NO_THROW(form.LoadSettings()) << entry.path();
        }
    }
    // Finding fewer than two files means the folders were not found, not that every file passed.
    EXPECT_GE(files, 2);
}

TEST_F(FormTest, AFailedSaveIsReportedAndKeepsTheWindowOpen) {
    TfmZephrix& form = CreatedForm();
    // A folder at the settings path makes the save fail.
    fs::create_directories(Prog("zephrix.INI")); // a folder where the file should be
    form.Dispatch([&] { form.btSaveExit.Click(); });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Logo Randomizer");
    EXPECT_EQ(Boxes[0].Text, "Unable to write to " + Prog("zephrix.INI") + ".");
    // A failed save must not close the window.
    EXPECT_EQ(Closes, 0);
}

TEST_F(FormTest, ASettingsFileThatCannotBeReadIsReportedAndTheDefaultsShown) {
    struct TCase {
        const char* Name;
        std::function<void(const std::string&)> Make;
        const char* Reason;
    };
    const TCase cases[] = {
        {"FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "it is not a regular file"},
        {"2 GB", [](const std::string& f) {
             Write(f, "[First Logo]\nSize=40\n");
             fs::resize_file(f, std::uintmax_t(2) << 30);
         },
         "it is larger than 1 MiB"},
    };
    for (const TCase& c : cases) {
        const std::string ini = Prog("zephrix.INI");
        fs::remove(ini);
        c.Make(ini);
        // FormCreate runs on another thread, so a start that blocks on opening the FIFO shows up
        // as a timeout instead of hanging the test.
        MakeForm();
        auto start = std::async(std::launch::async, [&]() -> std::string {
            try {
                Form->FormCreate({});
                return "no error";
            } catch (const std::exception& e) {
                return e.what();
            }
        });
        if (start.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << c.Name << ": the start waits";
            ::close(::open(ini.c_str(), O_WRONLY | O_NONBLOCK)); // a writer that comes and goes
        }
        EXPECT_EQ(start.get(), "Cannot open file \"" + ini + "\": " + c.Reason) << c.Name;
        // After the error, the defaults are shown: size 18, zephrix.txt and the default first
        // line.
        EXPECT_EQ(Form->seFirst.Value(), 18) << c.Name;
        EXPECT_EQ(Form->TextFile, "zephrix.txt") << c.Name;
        EXPECT_EQ(Form->edFirst.Text(), "You can put your own text and colors here") << c.Name;
    }
}

} // namespace
} // namespace zephrix::test
