// Setting texts to numbers, switches and rounding, and the store's defaults.
#include "SaverTestSupport.h"
#include "platform/ProfileFile.h"
#include "saver/SettingsText.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace saver {
namespace {

TEST(SettingsText, LeadingNumberOfATextIsWhatItStartsWith) {
    struct Case {
        const char* Text;
        double Number;
    };
    // LeadingNumber reads the longest number at the start of the text, after any spaces, with an
    // optional sign and one decimal point. Anything else gives 0. So "1.2.3" gives 1.2, and "-"
    // and "true" give 0.
    for (const Case& c :
         {Case{"12abc", 12}, Case{"1-2", 1}, Case{"abc", 0}, Case{"", 0}, Case{"1.0", 1}, Case{"01", 1},
          Case{"2", 2}, Case{"true", 0}, Case{"  -3.25x", -3.25}, Case{"+7", 7}, Case{"1.2.3", 1.2},
          Case{".5", 0.5}, Case{"-", 0}, Case{"13408512", 13408512}})
        EXPECT_DOUBLE_EQ(LeadingNumber(c.Text), c.Number) << '"' << c.Text << '"';
}

TEST(SettingsText, SwitchesAreOnOnlyAtExactlyOne) {
    // A switch is on when its leading number is exactly 1. That covers "01", " 1" and "1abc", but
    // not "1.5", "0.9" or "2".
    for (const char* on : {"1", "01", "1.0", " 1", "1abc"}) EXPECT_TRUE(IsSwitchOn(on)) << on;
    for (const char* off : {"0", "2", "true", "", "1.5", "0.9", "-1"}) EXPECT_FALSE(IsSwitchOn(off)) << off;
}

TEST(SettingsText, RoundingSendsHalvesToTheEvenNeighbourAndStaysInRange) {
    struct Case {
        double Value;
        int Expected;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 and 1.5 gives 2. Results are clamped to the
    // 16-bit range, so 40000 gives 32767.
    for (const Case& c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{-2.5, -2}, Case{2.4999, 2},
                          Case{7, 7}, Case{40000, 32767}, Case{-40000, -32768}})
        EXPECT_EQ(RoundToInt16(c.Value), c.Expected) << c.Value;
    // 16777215.5 sits halfway between 16777215 and 16777216, and goes to the even one, 16777216.
    // 1e12 is clamped to INT32_MAX.
    EXPECT_EQ(RoundToInt32(16777215.5), 16777216);
    EXPECT_EQ(RoundToInt32(13408512), 13408512);
    EXPECT_EQ(RoundToInt32(1e12), INT32_MAX);
}

using SettingsStore = test::SettingsFixture;

TEST_F(SettingsStore, MissingKeysReadTheirDefaultsAndWrittenOnesComeBack) {
    // The fixture's folder is empty, so every read gives the setting's default.
    EXPECT_EQ(ReadSetting(Setting::Audio), "1");
    EXPECT_EQ(ReadSetting(Setting::BG), "0");
    EXPECT_EQ(ReadSetting(Setting::BG_Color), "13408512");
    EXPECT_EQ(ReadSetting(Setting::BG_ColorStart), "16777215");
    EXPECT_EQ(ReadSetting(Setting::BG_ColorEnd), "13408512");
    EXPECT_EQ(ReadSetting(Setting::Bopplers), "50");
    EXPECT_EQ(ReadSetting(Setting::AutoPop), "0");
    EXPECT_EQ(ReadSetting(Setting::Clock), "0");
    WriteSetting(Setting::Bopplers, "12abc");
    // The text is stored as written, and ReadSettingNumber takes its leading number, 12.
    EXPECT_EQ(ReadSettingNumber(Setting::Bopplers), 12);
}

TEST_F(SettingsStore, ASettingsFileThatIsAFifoGivesTheDefaultsAndSaysSoWithoutWaiting) {
    const std::string fifo = (FDir / "Frolicade.ini").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The read runs on its own thread, so a read that blocks on opening the fifo cannot hang the
    // test. It is given 30 seconds.
    auto read = std::async(std::launch::async, [] { return ReadSetting(Setting::Bopplers); });
    // If the read is still waiting, a writer is opened without blocking and closed again. This
    // lets a blocked open return, so the test can finish.
    if (read.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "reading the settings waits for a writer";
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)); // a writer that comes and goes
    }
    // The fifo is not read as settings, so the default comes back.
    EXPECT_EQ(read.get(), "50");
    try {
        // CheckStoredSettings reports why the stored settings could not be read, by throwing
        // EIniFileException with the path and the reason.
        CheckStoredSettings();
        ADD_FAILURE() << "no reason given";
    } catch (const platform::EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + fifo + "\": it is not a regular file");
    }
    // A daemon's run reads no stored settings, so there is nothing to say.
    IgnoreStoredSettings();
    // Once the stored settings are ignored, the same fifo no longer makes the check throw.
    EXPECT_NO_THROW(CheckStoredSettings());
    // The store is reset with ClearSettingOverrides before the test ends.
    ClearSettingOverrides();
}

} // namespace
} // namespace saver
