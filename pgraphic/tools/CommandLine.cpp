// Parsing of the pgraphic command line.
#include "CommandLine.h"

#include <charconv>

namespace pgtool {

// Printed to stdout for help and to stderr after each usage error.
const char* const kUsage =
    "usage: pgraphic info FILE\n"
    "       pgraphic convert IN... OUT [--index N] [--size WxH] [--stretch fast|medium|precise]\n"
    "                                  [--colors N] [--system-colors] [--no-dither]\n"
    "       pgraphic view [FILE]\n"
    "       pgraphic formats\n"
    "       pgraphic --help | --version\n";

namespace {

// The whole text must be digits, so "12a", "" and values past int's range give nullopt. A leading
// minus is accepted ("-3" gives -3), and callers check the range themselves.
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Splits at the first 'x': "640x480" gives {640, 480}, while "640x", "0x5" and "1x2x3" give
// nullopt because the height text "2x3" is not a whole number.
std::optional<std::pair<int, int>> SizeOf(std::string_view text) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto w = WholeNumber(text.substr(0, x));
    const auto h = WholeNumber(text.substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1) return std::nullopt;
    return std::pair{*w, *h};
}

// args[0] is "convert". Options may come before, between or after the file names, which are
// collected in order.
std::variant<TCommand, TUsageError> ParseConvert(const std::vector<std::string>& args) {
    TConvertCommand convert;
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the option's value by advancing i, so the value is not read again as a file. A
        // trailing option with nothing after it gets nullopt, and a value starting with "--" is
        // still taken as the value.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == "--size") {
            const auto v = value();
            const auto size = v ? SizeOf(*v) : std::nullopt;
            if (!size) return TUsageError{"--size needs WIDTHxHEIGHT with both at least 1"};
            convert.Size = size;
        } else if (a == "--stretch") {
            const auto v = value();
            // A missing value is nullopt, which equals none of the names, so it falls through to
            // the error.
            if (v == "fast")
                convert.Stretch = pg::smFast;
            else if (v == "medium")
                convert.Stretch = pg::smMedium;
            else if (v == "precise")
                convert.Stretch = pg::smPrecise;
            else
                return TUsageError{"--stretch needs fast, medium or precise"};
        } else if (a == "--colors") {
            const auto v = value();
            const auto n = v ? WholeNumber(*v) : std::nullopt;
            // The same bounds as the two checks below: 1 to 256 colours fit a 1-, 4- or 8-bit
            // palette.
            if (!n || *n < 2 || *n > 256) return TUsageError{"--colors needs a number from 2 to 256"};
            convert.Colors = n;
        } else if (a == "--index") {
            const auto v = value();
            const auto n = v ? WholeNumber(*v) : std::nullopt;
            if (!n || *n < 0) return TUsageError{"--index needs an image number from 0 on"};
            convert.Index = *n;
        } else if (a == "--system-colors") {
            convert.SystemColors = true;
        } else if (a == "--no-dither") {
            convert.Dither = false;
        } else if (a.starts_with("--")) {
            return TUsageError{"unknown option " + a};
        } else {
            files.push_back(a);
        }
    }
    // The last file is the output: "a.png b.bmp c.tif" gives In {a.png, b.bmp} and Out c.tif.
    if (files.size() < 2) return TUsageError{"convert needs an input and an output file"};
    if (convert.SystemColors && !convert.Colors) return TUsageError{"--system-colors goes with --colors"};
    convert.Out = files.back();
    files.pop_back();
    convert.In = std::move(files);
    return convert;
}

} // namespace

// Only the first word picks the command; "--help", "-h" and "--version" ignore any words after it.
std::variant<TCommand, TUsageError> ParseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) return TUsageError{"no command given"};
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") return THelpCommand{};
    if (command == "--version") return TVersionCommand{};
    if (command == "formats") {
        if (args.size() != 1) return TUsageError{"formats takes no arguments"};
        return TFormatsCommand{};
    }
    if (command == "info") {
        if (args.size() != 2) return TUsageError{"info needs exactly one file"};
        return TInfoCommand{args[1]};
    }
    if (command == "convert") return ParseConvert(args);
    // Without a file the command holds no name, and the viewer asks for one.
    if (command == "view") {
        if (args.size() > 2) return TUsageError{"view takes at most one file"};
        if (args.size() == 2) return TViewCommand{args[1]};
        return TViewCommand{};
    }
    return TUsageError{"unknown command " + command};
}

} // namespace pgtool
