// Whether zephrix runs as an installed program or as a portable copy. The install rules put the
// program in <prefix>/lib/zephrix/ with <prefix>/bin/zephrix beside it; any other place is a
// portable copy, whoever runs it and whatever they may write.
#pragma once

#include <optional>
#include <string>

namespace zephrix {

// The prefix (without a trailing "/") of the install that holds the program at `programPath`, its
// full path with links resolved; nothing for a portable copy.
std::optional<std::string> InstalledPrefix(const std::string& programPath);

} // namespace zephrix
