// The command line of a screen-saver daemon's hack: where to draw (--root, --window-id, --window),
// the settings this run overrides, --fps and --help. The Windows switches ("/S", "/P" ...) keep
// their own dispatch.
#pragma once

#include "saver/ScreenCapture.h"
#include "saver/Settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace saver {

enum class THackTarget {
    RootWindow, // the root window of the default screen
    HostWindow, // a window the daemon made: --window-id, or --root with $XSCREENSAVER_WINDOW
    OwnWindow,  // a new window of our own, for trying the saver out
};

struct THackOptions {
    THackTarget Target = THackTarget::OwnWindow;
    TWindowHandle Window = 0; // the host window when Target is HostWindow
    // Setting texts used instead of the stored ones for this run, in command-line order.
    std::vector<std::pair<TSettingKey, std::string>> Overrides;
    bool Fps = false;
    bool Help = false;
    // Empty when the command line was understood; otherwise what was wrong with it.
    std::string Error;
};

// Whether the command line is a hack's: it does not start with a Windows switch ("/S"), and either
// its first argument is one of the options below with one or two leading dashes ("-root" as older
// daemons write it, "--root"), or any argument starts with two dashes. An unknown option is then
// reported wherever it stands.
bool IsHackCommandLine(const std::vector<std::string>& args);

// Whether the daemon runs the hack (--root, --window-id) rather than someone trying it out in a window
// of its own (--window). The daemon's settings page owns every option then: the stored settings are
// not read, and the music plays only with --audio.
bool IsDaemonRun(const THackOptions& options);

// Reads the options; `xscreensaverWindow` is $XSCREENSAVER_WINDOW (nullptr when unset), which
// --root draws into when it names a window.
THackOptions ParseHackOptions(const std::vector<std::string>& args, const char* xscreensaverWindow);

// A colour as hack options write it: "#RRGGBB", or the settings' own decimal number (red in the low
// byte). Nothing for any other text or a number outside 0 to 16777215.
std::optional<std::int32_t> ParseHackColor(std::string_view text);

// The text --help prints.
std::string HackUsage();

} // namespace saver
