// Start-up, saver start and exit, in the order the saver has always done them.
#include "saver/Global.h"

#include "platform/Cursor.h"
#include "platform/ScreenSaverFlag.h"
#include "platform/Version.h"
#include "saver/Settings.h"
#include "saver/SettingsText.h"
#include "saver/SoundResource.h"
#include "saver/WindowHandleText.h"

#include <cctype>

namespace saver {

// Only the first two characters count, in either case, so "/s", "/S 1234" and "/c:5678" are chosen
// by their letter alone; an empty or unknown command line falls back to configuration.
TMode ModeOfCommandLine(std::string_view commandLine) {
    std::string prefix(commandLine.substr(0, 2));
    for (char& c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (prefix == "/C") return TMode::Configuration;
    if (prefix == "/S") return TMode::Saver;
    if (prefix == "/P") return TMode::Preview;
    if (prefix == "/A") return TMode::PasswordChange;
    return TMode::Configuration;
}

void TGlobal::Main(std::string_view commandLine) {
    // The host gets its own copy of the whole command line, so it can read whatever follows the
    // switch, such as a window handle.
    const std::string text(commandLine);
    switch (ModeOfCommandLine(commandLine)) {
    case TMode::Configuration:
        FHost.ShowConfiguration(text);
        break;
    case TMode::Saver:
        // A second saver start is dropped when a window with the saver's caption already exists.
        if (IsFirstInstance(TfrmScreenSave::Caption)) StartSaver();
        break;
    case TMode::Preview:
        FHost.LoadPreview(text);
        break;
    case TMode::PasswordChange:
        ChangePassword(commandLine);
        break;
    }
}

bool TGlobal::IsFirstInstance(const std::string& caption) {
    return !FHost.FindWindowByCaption(caption);
}

void TGlobal::CheckPlatform(int platformId) {
    // Any other platform id leaves IsWin9x as it was; while it has no value, RequestExit treats it
    // as false and asks for no password.
    if (platformId == platform::VER_PLATFORM_WIN32_WINDOWS) IsWin9x = true;
    if (platformId == platform::VER_PLATFORM_WIN32_NT) IsWin9x = false;
}

void TGlobal::StartSaver() {
    // Platform, music and background mode are settled before the screen-saver flag is raised and
    // the cursor hidden, and only then is the window built.
    CheckPlatform(platform::PlatformId());
    if (IsSwitchOn(ReadSetting(Setting::Audio))) PlaySoundResource(SoundId);
    BackgroundMode = RoundToInt16(ReadSettingNumber(Setting::BG));
    platform::SetScreenSaverRunning(true);
    // Calls repeat until the returned display count is negative, so the cursor ends hidden
    // whatever count it started from.
    while (platform::ShowCursor(false) >= 0) {
    }
    LoadScreenSave();
}

void TGlobal::StartHosted(const THackOptions& options) {
    // Under a daemon the stored settings are skipped and the music defaults to off. The
    // command-line overrides are applied after this, so an explicit --audio still turns it on
    // again. Unlike StartSaver, the screen-saver flag and the cursor are left alone.
    if (IsDaemonRun(options)) {
        IgnoreStoredSettings();
        OverrideSetting(Setting::Audio, "0");
    }
    for (const auto& [key, text] : options.Overrides) OverrideSetting(key, text);
    CheckPlatform(platform::PlatformId());
    if (IsSwitchOn(ReadSetting(Setting::Audio))) PlaySoundResource(SoundId);
    BackgroundMode = RoundToInt16(ReadSettingNumber(Setting::BG));
    LoadScreenSave();
}

void TGlobal::LoadScreenSave() {
    FScreenSave = std::make_unique<TfrmScreenSave>(FHost.ScreenWidthPx(), FHost.ScreenHeightPx(),
                                                   LoadSpriteSheets(), FHost.Random(), FHost.Clock());
    // The exit callback is wired before Load, so a key or a large mouse move ends the saver from
    // the first event on.
    FScreenSave->OnRequestExit = [this] { RequestExit(); };
    FScreenSave->Load(BackgroundMode);
    FHost.ScreenSaveLoaded(*FScreenSave);

    // Desktop and gradient modes both take a desktop capture; in gradient mode RebuildBackground
    // draws the gradient instead of it. Any other mode sets neither picture nor colour.
    if (BackgroundMode == 0 || BackgroundMode == 2) {
        FScreenSave->SetBackgroundPicture(CaptureDesktop(FHost.Screen()));
    } else if (BackgroundMode == 1) {
        FScreenSave->SetBackgroundColor(RoundToInt32(ReadSettingNumber(Setting::BG_Color)));
    }
}

void TGlobal::RequestExit() {
    // The cursor is shown before a possible password dialog; calls repeat until the returned count
    // is at least one.
    while (platform::ShowCursor(true) <= 0) {
    }
    // A password is asked for only on a Win9x platform; a refused one hides the cursor again and
    // returns, so the saver keeps running.
    if (IsWin9x.value_or(false) && !FHost.PasswordVerifier().VerifyScreenSavePwd(FHost.ScreenSaveWindow())) {
        while (platform::ShowCursor(false) >= 0) {
        }
        return;
    }
    platform::SetScreenSaverRunning(false);
    StopSound();
    FHost.EndProgram();
}

void TGlobal::ChangePassword(std::string_view commandLine) {
    // Without a parent window on the command line no dialog is shown, but the program still ends.
    if (const auto parent = PasswordParentOf(commandLine))
        FHost.PasswordChanger().ChangeScreenSavePwd(*parent);
    FHost.EndProgram();
}

void TGlobal::Terminate(int signal) {
    // Unlike RequestExit there is no password check. The cursor is shown until the count is at
    // least zero, then the saver flag is cleared and the sound stopped before the host ends on the
    // signal.
    while (platform::ShowCursor(true) < 0) {
    }
    platform::SetScreenSaverRunning(false);
    StopSound();
    FHost.EndBySignal(signal);
}

} // namespace saver
