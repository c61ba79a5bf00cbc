// The bytes of a logo file, and whether they are a whole bitmap: a backup is the first logo ever
// found, so only a bitmap with all its pixels can be one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zephrix {

// A logo file is a few hundred kilobytes; anything far larger is no logo and is not read.
inline constexpr std::int64_t kLogoFileLimit = std::int64_t(64) << 20;

struct TLogoFile {
    std::vector<std::uint8_t> Bytes;
    std::uint32_t Permissions = 0; // the file's permission bits
};

// Reads a logo file whole, following a link only where a replacing write would; raises
// platform::EStreamError saying why it cannot be read (a file larger than kLogoFileLimit, too).
TLogoFile ReadLogoFile(const std::string& path);

// Whether `bytes` are a Windows bitmap that the image library reads and whose file holds every byte
// its headers declare: a copy cut short by a crash is not one.
bool IsWholeBitmap(std::span<const std::uint8_t> bytes);

} // namespace zephrix
