// Hack options are parsed in one place, so that a wrong value is reported with its option and the
// program never starts half-configured.
#include "saver/HackOptions.h"

#include "saver/SettingsText.h"
#include "saver/WindowHandleText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace saver {
namespace {

// The option's name without its dashes and without a "=value" part; empty for a non-option.
std::string_view OptionName(std::string_view arg) {
    // Both "-x" and "--x" give "x"; "--window-id=5" gives "window-id", while "-" alone or a word
    // without a leading dash gives an empty name.
    if (arg.size() < 2 || arg[0] != '-') return {};
    arg.remove_prefix(arg[1] == '-' ? 2 : 1);
    return arg.substr(0, arg.find('='));
}

// "h" is here so that the single-dash "-h" is taken as help.
constexpr std::array<std::string_view, 17> OptionNames = {
    "root",          "window-id",        "window", "bopplers", "background", "color",
    "start-color",   "end-color",        "clock",  "no-clock", "audio",      "no-audio",
    "auto-populate", "no-auto-populate", "fps",    "help",     "h"};

bool IsKnownOption(std::string_view name) {
    // An empty name, that of a non-option, is never known.
    return !name.empty() && std::find(OptionNames.begin(), OptionNames.end(), name) != OptionNames.end();
}

std::string DecimalText(std::int32_t value) {
    return std::to_string(value);
}

// A count of sprites: a plain non-negative decimal number, as the configuration dialog takes it.
std::optional<std::string> ParseCount(std::string_view text) {
    // from_chars takes no sign and no spaces, so "+5", " 5" and "-1" fail, as do "12a" and
    // anything above 32767; "012" is accepted and written back as "12".
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 32767)
        return std::nullopt;
    return std::to_string(value);
}

} // namespace

bool IsHackCommandLine(const std::vector<std::string>& args) {
    // An empty list, or one whose first argument is a "/" switch, is left to the other
    // command-line form. Otherwise a known first option, or any "--" argument anywhere, makes it a
    // hack run; "-s" alone is neither.
    if (args.empty() || args.front().starts_with('/')) return false;
    return IsKnownOption(OptionName(args.front())) ||
           std::any_of(args.begin(), args.end(),
                       [](const std::string& arg) { return arg.starts_with("--"); });
}

bool IsDaemonRun(const THackOptions& options) {
    // Both --root and --window-id count as a daemon run; only --window is not.
    return options.Target != THackTarget::OwnWindow;
}

std::optional<std::int32_t> ParseHackColor(std::string_view text) {
    // The "#" form needs exactly six hex digits after it, so "#fff" and "#1234567" fail.
    if (!text.empty() && text.front() == '#') {
        if (text.size() != 7) return std::nullopt;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
        if (error != std::errc() || end != text.data() + 7) return std::nullopt;
        // #RRGGBB is written red first; the settings keep red in the low byte.
        return std::int32_t((value >> 16 & 0xFF) | (value & 0xFF00) | (value & 0xFF) << 16);
    }
    // A decimal colour is kept as written, already red-low, and must lie in 0 to 16777215; an
    // empty text fails here too.
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > 0xFFFFFF)
        return std::nullopt;
    return std::int32_t(value);
}

THackOptions ParseHackOptions(const std::vector<std::string>& args, const char* xscreensaverWindow) {
    // Only the first error is kept, and parsing stops as soon as one is set. Later target options
    // replace earlier ones, and overrides are appended in the order given, so when they are
    // applied one by one the last value for a key wins.
    THackOptions options;
    const auto fail = [&options](std::string message) {
        // A later failure never replaces the first message, so a bad value reported inside a
        // handler is not masked by the no-value check further down.
        if (options.Error.empty()) options.Error = std::move(message);
    };
    for (std::size_t i = 0; i < args.size() && options.Error.empty(); ++i) {
        const std::string& arg = args[i];
        const std::string_view name = OptionName(arg);
        if (!IsKnownOption(name)) {
            // Any positional argument or unknown option ends parsing here.
            fail("unknown option \"" + arg + "\"");
            break;
        }
        // The value: after "=" in the same argument, else the next argument.
        const auto takeValue = [&]() -> std::optional<std::string> {
            // "--color=#FF0000" carries its value; otherwise the next argument is consumed
            // whatever it looks like, so "--color --clock" takes "--clock" as the colour and
            // reports it as a bad value. "--color=" gives an empty value, which the colour parser
            // rejects.
            if (const auto equals = arg.find('='); equals != std::string::npos) return arg.substr(equals + 1);
            if (i + 1 < args.size()) return args[++i];
            fail("option \"" + arg + "\" needs a value");
            return std::nullopt;
        };
        const auto badValue = [&](const std::string& text) {
            fail("option \"" + arg + "\" cannot use the value \"" + text + "\"");
        };
        const auto color = [&](const TSettingKey& key) {
            if (const auto text = takeValue()) {
                if (const auto c = ParseHackColor(*text))
                    options.Overrides.emplace_back(key, DecimalText(*c));
                else
                    badValue(*text);
            }
        };
        const auto flag = [&](const TSettingKey& key, bool on) {
            options.Overrides.emplace_back(key, on ? "1" : "0");
        };

        if (name == "root") {
            // The window named by the daemon's environment value wins; if it is absent or does not
            // parse, the run draws on the root window with handle 0.
            const auto host = xscreensaverWindow ? ParseWindowHandle(xscreensaverWindow) : std::nullopt;
            options.Target = host ? THackTarget::HostWindow : THackTarget::RootWindow;
            options.Window = host.value_or(0);
        } else if (name == "window-id") {
            if (const auto text = takeValue()) {
                if (const auto host = ParseWindowHandle(*text)) {
                    options.Target = THackTarget::HostWindow;
                    options.Window = *host;
                } else {
                    badValue(*text);
                }
            }
        } else if (name == "window") {
            options.Target = THackTarget::OwnWindow;
            // The handle is reset so an earlier --window-id or --root leaves nothing behind.
            options.Window = 0;
        } else if (name == "bopplers") {
            if (const auto text = takeValue()) {
                if (const auto count = ParseCount(*text))
                    options.Overrides.emplace_back(Setting::Bopplers, *count);
                else
                    badValue(*text);
            }
        } else if (name == "background") {
            if (const auto text = takeValue()) {
                // The words map to the background modes 0, 1 and 2 that LoadScreenSave and
                // RebuildBackground act on.
                if (*text == "desktop")
                    options.Overrides.emplace_back(Setting::BG, "0");
                else if (*text == "solid")
                    options.Overrides.emplace_back(Setting::BG, "1");
                else if (*text == "gradient")
                    options.Overrides.emplace_back(Setting::BG, "2");
                else
                    badValue(*text);
            }
        } else if (name == "color") {
            color(Setting::BG_Color);
        } else if (name == "start-color") {
            color(Setting::BG_ColorStart);
        } else if (name == "end-color") {
            color(Setting::BG_ColorEnd);
        } else if (name == "clock" || name == "no-clock") {
            // The "no-" forms store "0", and the positive forms store "1".
            flag(Setting::Clock, name == "clock");
        } else if (name == "audio" || name == "no-audio") {
            flag(Setting::Audio, name == "audio");
        } else if (name == "auto-populate" || name == "no-auto-populate") {
            flag(Setting::AutoPop, name == "auto-populate");
        } else if (name == "fps") {
            options.Fps = true;
        } else if (name == "help" || name == "h") {
            options.Help = true;
        }
        // A switch that takes no value must not carry one.
        const bool takesValue = name == "window-id" || name == "bopplers" || name == "background" ||
                                name == "color" || name == "start-color" || name == "end-color";
        // The check runs after the option was handled, so "--clock=1" still appends its override,
        // but Error is set.
        if (!takesValue && arg.find('=') != std::string::npos) fail("option \"" + arg + "\" takes no value");
    }
    return options;
}

std::string HackUsage() {
    // The options listed here are those in OptionNames, apart from "-h".
    return "usage: frolicade [--root | --window-id WINDOW | --window] [OPTION]...\n"
           "\n"
           "As a hack of a screen-saver daemon, where to draw:\n"
           "  --root               the root window, or the window named by $XSCREENSAVER_WINDOW\n"
           "  --window-id N        the window N (decimal or 0x hex)\n"
           "  --window             a new window of its own (the default)\n"
           "\n"
           "Settings for this run. Under the daemon (--root, --window-id) the stored settings\n"
           "are not read: what is not given here takes its default, and the music plays only\n"
           "with --audio. --window starts from the stored settings.\n"
           "  --bopplers N         number of dancing sprites\n"
           "  --background MODE    desktop, solid or gradient\n"
           "  --color C            colour of the solid background (#RRGGBB or a decimal colour)\n"
           "  --start-color C      colour at the top of the gradient\n"
           "  --end-color C        colour at the bottom of the gradient\n"
           "  --clock, --no-clock  show the clock or not\n"
           "  --audio, --no-audio  play the music or not\n"
           "  --auto-populate, --no-auto-populate\n"
           "                       start with one sprite and add one every 10 seconds, or not\n"
           "\n"
           "  --fps                show the frame rate and CPU load in a corner\n"
           "  --help               show this text and end\n"
           "\n"
           "The daemon owns input, locking and the cursor; the saver ends on SIGTERM.\n";
}

} // namespace saver
