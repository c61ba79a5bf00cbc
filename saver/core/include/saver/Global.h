// Global: the start-up routine Main with its mode dispatch, saver start and exit, and the
// program-wide state (BackgroundMode, IsWin9x, PickedColor). What the windowing system does for it
// is asked of a TSaverHost.
#pragma once

#include "saver/HackOptions.h"
#include "saver/PasswordChanger.h"
#include "saver/PasswordVerifier.h"
#include "saver/ScreenSave.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace saver {

enum class TMode { Configuration, Saver, Preview, PasswordChange };

// The mode of a command line (the text after the program path): its first two characters,
// upper-cased; "/S", "/P" and "/A" pick their modes, everything else the configuration dialog.
TMode ModeOfCommandLine(std::string_view commandLine);

class TSaverHost {
public:
    virtual ~TSaverHost() = default;
    // Whether a top-level window with exactly this caption exists.
    virtual bool FindWindowByCaption(const std::string& caption) = 0;
    virtual void ShowConfiguration(const std::string& commandLine) = 0;
    virtual void LoadPreview(const std::string& commandLine) = 0;

    virtual int ScreenWidthPx() = 0;
    virtual int ScreenHeightPx() = 0;
    virtual TRandomSource& Random() = 0;
    virtual TClockSource& Clock() = 0;
    // The saver window has been created and loaded; the host makes its window (topmost, not yet
    // shown: it is shown once Main returns, after the capture).
    virtual void ScreenSaveLoaded(TfrmScreenSave& form) = 0;
    virtual TWindowImageSource& Screen() = 0;
    virtual TWindowHandle ScreenSaveWindow() = 0;
    virtual TPasswordVerifier& PasswordVerifier() = 0;
    virtual TPasswordChanger& PasswordChanger() = 0;
    // Ends the process at once, without unload handling.
    virtual void EndProgram() = 0;
    // Ends the process at once as `signal` would have, so that whoever started it sees the signal.
    virtual void EndBySignal(int signal) = 0;
};

class TGlobal {
public:
    static constexpr int SoundId = 101;

    explicit TGlobal(TSaverHost& host) : FHost(host) {}

    void Main(std::string_view commandLine);
    void StartSaver();
    // Starts the saver as a hack of a screen-saver daemon: the options override the settings for this
    // run (under the daemon itself the stored settings are not read and the music stays off unless
    // asked for), and the host draws into the window they name. The daemon owns input, locking and
    // the cursor, so the saver-running flag stays clear, the cursor stays as it is and nothing is
    // grabbed; sound, background and sprites are those of the saver.
    void StartHosted(const THackOptions& options);
    bool IsFirstInstance(const std::string& caption);
    // Sets IsWin9x from the platform id: 1 the 95/98 family, 2 the NT family, others leave it.
    void CheckPlatform(int platformId);
    // Returns only when the password was refused; otherwise ends the program.
    void RequestExit();
    // Hands the password change to the system with the parent named after "/A", then ends the
    // program; a missing or unusable handle ends it quietly.
    void ChangePassword(std::string_view commandLine);
    // The system asked the program to end with `signal`: whatever mode runs, the cursor comes back,
    // the saver-running flag is cleared and the music stops before the program ends by that signal.
    void Terminate(int signal);

    std::int16_t BackgroundMode = 0;
    std::optional<bool> IsWin9x;
    std::int32_t PickedColor = 0;

    TfrmScreenSave* ScreenSave() { return FScreenSave.get(); }

private:
    // Loads the saver window and sets its background.
    void LoadScreenSave();

    TSaverHost& FHost;
    std::unique_ptr<TfrmScreenSave> FScreenSave;
};

} // namespace saver
