// Shared fixtures of the saver tests: a private settings store, a scripted random source, a fixed
// clock and a host that records what the saver asks of the windowing system.
#pragma once

#include "saver/Global.h"
#include "saver/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace saver::test {

// Points the per-user store at a fresh folder and lets SDL play into nothing.
class SettingsFixture : public ::testing::Test {
protected:
    // The settings store is located through XDG_CONFIG_HOME, so pointing it at FDir gives every
    // test an empty store. The dummy SDL driver lets sound play without a device.
    void SetUp() override {
        // The folder name carries the process id and the test's name, so no two tests or test
        // processes share a folder.
        FDir = std::filesystem::temp_directory_path() /
               ("frolicade-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(FDir);
        ::setenv("XDG_CONFIG_HOME", FDir.c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        // Deletes the folder and everything written into it, then unsets XDG_CONFIG_HOME.
        // SDL_AUDIODRIVER stays set.
        std::filesystem::remove_all(FDir);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::path FDir;
};

// Hands out the given numbers in turn, round and round.
class TScriptedRandom : public TRandomSource {
public:
    explicit TScriptedRandom(std::vector<double> values) : FValues(std::move(values)) {}
    // Answers the values in order and then wraps round. With {0.1, 0.2}, for example, it gives
    // 0.1, 0.2, 0.1 and so on. It needs at least one value.
    double Next() override { return FValues[FNext++ % FValues.size()]; }

private:
    std::vector<double> FValues;
    std::size_t FNext = 0;
};

class TFixedClock : public TClockSource {
public:
    // 15:07:09, which the clock label shows as "3:07:09 PM".
    TLocalTime Time{15, 7, 9};
    TLocalTime Now() override { return Time; }
};

class TStubVerifier : public TPasswordVerifier {
public:
    bool Accept = true;
    int Calls = 0;
    // Counts every check and answers whatever Accept holds.
    bool VerifyScreenSavePwd(TWindowHandle) override {
        ++Calls;
        return Accept;
    }
};

class TSolidScreen : public TWindowImageSource {
public:
    int Width = 320;
    int Height = 200;
    std::uint32_t Pixel = 0xFF336699u;
    TWindowHandle DesktopWindow() override { return 1; }
    int ScreenWidth() override { return Width; }
    int ScreenHeight() override { return Height; }
    // Ignores the handle, the flag and the offsets, and returns a solid image of the asked size
    // filled with Pixel.
    TFrameBuffer ReadWindow(TWindowHandle, bool, int, int, int width, int height) override {
        return TFrameBuffer(width, height, Pixel);
    }
    // Gives no system palette.
    std::optional<TPalette> SystemPalette() override { return std::nullopt; }
};

class TRecordingChanger : public TPasswordChanger {
public:
    std::vector<TWindowHandle> Parents;
    // Records each parent window the change is asked for.
    void ChangeScreenSavePwd(TWindowHandle parent) override { Parents.push_back(parent); }
};

class TRecordingHost : public TSaverHost {
public:
    // Each call the saver makes is recorded as text, such as "FindWindow <caption>" or "Preview
    // <line>".
    std::vector<std::string> Calls;
    bool SaverWindowExists = false;
    int Ends = 0;
    std::vector<int> EndSignals;
    // Holds a single 0.5, so every random draw is 0.5.
    TScriptedRandom RandomSource{{0.5}};
    TFixedClock ClockSource;
    TSolidScreen ScreenSource;
    TStubVerifier Verifier;
    TRecordingChanger Changer;

    // Reports a saver window only when SaverWindowExists is set.
    bool FindWindowByCaption(const std::string& caption) override {
        Calls.push_back("FindWindow " + caption);
        return SaverWindowExists;
    }
    void ShowConfiguration(const std::string& line) override { Calls.push_back("Configuration " + line); }
    void LoadPreview(const std::string& line) override { Calls.push_back("Preview " + line); }
    // The size comes from ScreenSource, so one change of its Width or Height is seen both here and
    // in the screen images.
    int ScreenWidthPx() override { return ScreenSource.Width; }
    int ScreenHeightPx() override { return ScreenSource.Height; }
    TRandomSource& Random() override { return RandomSource; }
    TClockSource& Clock() override { return ClockSource; }
    void ScreenSaveLoaded(TfrmScreenSave&) override { Calls.push_back("Loaded"); }
    TWindowImageSource& Screen() override { return ScreenSource; }
    // The saver's own window is always handle 42.
    TWindowHandle ScreenSaveWindow() override { return 42; }
    TPasswordVerifier& PasswordVerifier() override { return Verifier; }
    TPasswordChanger& PasswordChanger() override { return Changer; }
    // Counts the ends. Ends by a signal are recorded separately, with the signal number.
    void EndProgram() override { ++Ends; }
    void EndBySignal(int signal) override { EndSignals.push_back(signal); }
};

} // namespace saver::test
