// Reading zephrix's command line.
#include "randomizer/CommandLine.h"

#include <cctype>
#include <filesystem>

namespace zephrix {
namespace {

constexpr const char* kPlymouthSwitch = "--plymouth";

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    TCommandLine result;
    if (arguments.empty()) return result;
    if (arguments[0] == kPlymouthSwitch)
        throw ECommandLineError("--plymouth works only with /AUTO: zephrix /AUTO --plymouth DIR");
    result.Automatic = Upper(arguments[0]) == "/AUTO";
    if (!result.Automatic || arguments.size() < 2 || arguments[1] != kPlymouthSwitch) return result;
    if (arguments.size() < 3 || arguments[2].empty())
        throw ECommandLineError("--plymouth needs the folder for the pictures: zephrix /AUTO --plymouth DIR");
    // Taken against the folder the program was started from: the form makes its own folder the
    // current one before it writes.
    std::string folder = std::filesystem::absolute(arguments[2]).string();
    if (folder.back() != '/') folder += '/';
    result.PlymouthFolder = std::move(folder);
    return result;
}

} // namespace zephrix
