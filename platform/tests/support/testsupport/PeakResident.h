// The peak resident memory of the test process, for tests that an input costs little memory
// whatever it declares or holds.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace testsupport {

// The process's peak resident memory since the last ResetPeakResident, in bytes.
inline std::int64_t PeakResident() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6)) * 1024;
    return -1;
}

inline void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline constexpr std::int64_t kMegabyte = std::int64_t(1) << 20;

} // namespace testsupport
