// The command line of a screen-saver daemon's hack: where to draw (--root, --window-id, --window),
// the settings this run overrides, --fps and --help. The Windows switches ("/S", "/P" ...) keep
// their own dispatch; a command line is read here only when it starts with one of these options.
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

// Whether the command line is a hack's: its first argument is one of the options below, with one or
// two leading dashes ("-root" as older daemons write it, "--root").
bool IsHackCommandLine(const std::vector<std::string>& args);

// Reads the options; `xscreensaverWindow` is $XSCREENSAVER_WINDOW (nullptr when unset), which
// --root draws into when it names a window.
THackOptions ParseHackOptions(const std::vector<std::string>& args, const char* xscreensaverWindow);

// A colour as hack options write it: "#RRGGBB", or the settings' own decimal number (red in the low
// byte). Nothing for any other text or a number outside 0 to 16777215.
std::optional<std::int32_t> ParseHackColor(std::string_view text);

// The text --help prints.
std::string HackUsage();

} // namespace saver
