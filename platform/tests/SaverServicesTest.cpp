// The small services a screen saver leans on: timer granularity, pointer counter, saver flag, WAVE parsing.
#include "TestFolder.h"
#include "platform/AudioOutput.h"
#include "platform/Cursor.h"
#include "platform/ScreenSaverFlag.h"
#include "platform/SoundPlayer.h"
#include "platform/TimerCadence.h"
#include "platform/WaveFile.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace platform {
namespace {

// For intervals up to 15 ms, each delay is 15 or 16 ms and 64 delays add up to exactly 1000 ms.
// Since 64 × 15 = 960, that takes exactly 40 delays of 16 and 24 of 15.
TEST(TimerCadence, ShortIntervalsFireOncePerSystemTick) {
    for (int interval : {1, 10, 15}) {
        TTimerCadence cadence(interval);
        int total = 0;
        for (int i = 0; i < 64; ++i) {
            const int delay = cadence.NextDelay();
            EXPECT_TRUE(delay == 15 || delay == 16) << delay;
            total += delay;
        }
        EXPECT_EQ(total, 1000) << "64 ticks take one second for interval " << interval;
    }
}

// At 50 ms and 10000 ms the interval comes back unchanged on every call.
TEST(TimerCadence, LongIntervalsAreKept) {
    TTimerCadence cadence(10000);
    EXPECT_EQ(cadence.NextDelay(), 10000);
    EXPECT_EQ(cadence.NextDelay(), 10000);
    EXPECT_EQ(TTimerCadence(50).NextDelay(), 50);
}

// ShowCursor returns the new count. Five calls give only two reports: hidden on the first step
// below start, and shown on the way back to start. The second decrement and the rise above start
// report nothing.
TEST(Cursor, CounterReportsVisibilityChangesOnly) {
    std::vector<bool> changes;
    SetCursorVisibilityHandler([&](bool visible) { changes.push_back(visible); });
    const int start = CursorDisplayCount();
    EXPECT_EQ(ShowCursor(false), start - 1);
    EXPECT_EQ(ShowCursor(false), start - 2);
    EXPECT_EQ(ShowCursor(true), start - 1);
    EXPECT_EQ(ShowCursor(true), start);
    EXPECT_EQ(ShowCursor(true), start + 1);
    while (CursorDisplayCount() > start) ShowCursor(false);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    // The handler is cleared because it captures a local vector.
    SetCursorVisibilityHandler(nullptr);
}

// Setting the flag returns its previous value. Setting true twice reports only once, so the
// handler hears only real changes.
TEST(ScreenSaverFlag, ReturnsPreviousStateAndReportsChanges) {
    std::vector<bool> changes;
    SetScreenSaverRunningHandler([&](bool running) { changes.push_back(running); });
    EXPECT_FALSE(SetScreenSaverRunning(true));
    EXPECT_TRUE(SetScreenSaverRunning(true));
    EXPECT_TRUE(IsScreenSaverRunning());
    EXPECT_TRUE(SetScreenSaverRunning(false));
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    SetScreenSaverRunningHandler(nullptr);
}

// Builds a little-endian RIFF WAVE in memory. The RIFF size is left 0, an odd LIST chunk comes
// before "fmt ", the format chunk is 16 bytes at 11025 Hz, and the "data" chunk's declared length
// may differ from the actualData bytes of 0x80 that follow.
std::vector<std::uint8_t> Wave(std::uint16_t format, std::uint16_t channels, std::uint16_t bits,
                               std::uint32_t dataLength, std::size_t actualData) {
    std::vector<std::uint8_t> b;
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
    };
    const auto put16 = [&](std::uint16_t v) {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(v >> 8));
    };
    const auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    put32(0);
    tag("WAVE");
    tag("LIST");
    put32(3);
    // LIST declares 3 bytes but 4 follow, so the parser must skip the pad byte to reach "fmt ".
    b.insert(b.end(), {1, 2, 3, 0}); // odd chunk with its pad byte
    tag("fmt ");
    put32(16);
    put16(format);
    put16(channels);
    put32(11025);
    // The byte rate is 11025 × channels × bits / 8, which is 11025 for mono at 8 bits, with a
    // block size of 1.
    put32(11025u * channels * bits / 8);
    put16(std::uint16_t(channels * bits / 8));
    put16(bits);
    tag("data");
    put32(dataLength);
    b.insert(b.end(), actualData, 0x80);
    return b;
}

TEST(WaveFile, ParsesPcmAndRefusesDamagedOrForeignFiles) {
    const auto good = Wave(1, 1, 8, 10, 10);
    // This file parses although the RIFF size is 0, so the parser does not depend on that field.
    const auto clip = ParseWave(good);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Format.SamplesPerSecond, 11025u);
    EXPECT_EQ(clip->Format.Channels, 1);
    EXPECT_EQ(clip->Samples.size(), 10u);
    // Samples points into the input buffer at its last 10 bytes; they are not copied.
    EXPECT_EQ(clip->Samples.data(), good.data() + good.size() - 10);

    EXPECT_FALSE(ParseWave(Wave(1, 1, 8, 11, 10))) << "data longer than the file";
    EXPECT_FALSE(ParseWave(Wave(3, 1, 8, 10, 10))) << "not PCM";
    EXPECT_FALSE(ParseWave(Wave(1, 6, 8, 10, 10))) << "six channels";
    EXPECT_FALSE(ParseWave(Wave(1, 1, 12, 10, 10))) << "12 bits";
    auto truncated = Wave(1, 1, 8, 10, 10);
    // 12 bytes of RIFF header and 12 of LIST bring the length to 24, and "fmt " brings it to 28.
    // Cutting at 30 leaves only two bytes of the format chunk's length.
    truncated.resize(30);
    EXPECT_FALSE(ParseWave(truncated));
    EXPECT_FALSE(ParseWave(std::vector<std::uint8_t>{'R', 'I', 'F', 'F'}));
}

TEST(SoundPlayer, RefusesWhatIsNotAClipAndStopsHarmlessly) {
    const std::vector<std::uint8_t> junk(100, 7);
    // Bytes that are not a clip are refused, and nothing is left playing.
    EXPECT_FALSE(PlaySoundLoop(junk));
    EXPECT_FALSE(IsSoundPlaying());
    // Stopping with nothing playing, even twice in a row, must not fail.
    StopSound();
    StopSound();
}

// Sound is tried only where it can be played: a chosen driver, a session's sound server, or a
// card that plays. A card that only records, or an empty device folder, is no place to play.
TEST(AudioOutput, NeedsAServerACardOrAChosenDriver) {
    test::TTempFolder folder("audio-output");
    const std::filesystem::path root = folder.Path();
    for (const char* made : {"run-pulse/pulse", "run-pipewire", "snd-none", "snd-capture", "snd-play"})
        std::filesystem::create_directories(root / made);
    // Empty files stand for the sound server sockets, a card with only a capture device, a card
    // with a playback device, and a dsp device.
    test::TTempFolder::Write((root / "run-pulse/pulse/native").string(), "");
    test::TTempFolder::Write((root / "run-pipewire/pipewire-0").string(), "");
    test::TTempFolder::Write((root / "snd-capture/pcmC0D0c").string(), "");
    test::TTempFolder::Write((root / "snd-capture/controlC0").string(), "");
    test::TTempFolder::Write((root / "snd-play/pcmC1D3p").string(), "");
    test::TTempFolder::Write((root / "dsp").string(), "");
    struct Case {
        TAudioPlaces Places;
        bool Exists;
    };
    // Each case sets only some places. A chosen driver or a server address is enough on its own. A
    // runtime folder counts only with a socket in it, and a device folder only with a playback
    // device. The last field counts when the file it names exists, even though the device folder
    // is missing.
    const Case cases[] = {
        {{"", "", root / "run-none", root / "snd-none", root / "no-dsp"}, false},
        {{"", "", "", root / "snd-capture", ""}, false},
        {{"disk", "", "", "", ""}, true},
        {{"", "tcp:sound.example:4713", "", "", ""}, true},
        {{"", "", root / "run-pulse", root / "snd-none", ""}, true},
        {{"", "", root / "run-pipewire", "", ""}, true},
        {{"", "", "", root / "snd-play", ""}, true},
        {{"", "", "", root / "missing", root / "dsp"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioOutputExists(c.Places), c.Exists)
            << c.Places.Driver << c.Places.PulseServer << " " << c.Places.RuntimeDir << " "
            << c.Places.SoundDevices;
}

} // namespace
} // namespace platform
