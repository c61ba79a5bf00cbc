// The answers each program gives to "--version" and "--help".
#include "platform/ProgramInfo.h"

namespace platform {

std::string_view ProjectVersion() {
    return ZX_PROJECT_VERSION;
}

bool AnswerInfoSwitch(const std::vector<std::string>& arguments, std::string_view program,
                      std::string_view usage, std::FILE* out) {
    // Only the first argument is examined; anything else returns false and writes nothing, so the
    // caller carries on normally.
    if (arguments.empty()) return false;
    std::string text;
    if (arguments.front() == "--version")
        text = std::string(program) + " " + std::string(ProjectVersion()) + "\n";
    else if (arguments.front() == "--help")
        text = usage;
    else
        return false;
    std::fwrite(text.data(), 1, text.size(), out);
    // Flushed so the text is out before the caller exits.
    std::fflush(out);
    return true;
}

} // namespace platform
