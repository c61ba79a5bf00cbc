// Logo files read whole, and the check that one is a complete bitmap.
#include "randomizer/LogoFile.h"

#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <cstdlib>
#include <exception>

namespace zephrix {
namespace {

std::uint32_t LE16(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

std::uint32_t LE32(const std::uint8_t* p) {
    return LE16(p) | LE16(p + 2) << 16;
}

// The end of the pixels of an uncompressed raster as its headers declare them, or 0 when the
// headers do not say (compressed rows end where their codes say).
std::int64_t DeclaredRasterEnd(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kFileHeader = 14;
    if (bytes.size() < kFileHeader + 16) return 0;
    const std::uint8_t* info = bytes.data() + kFileHeader;
    const std::uint32_t infoSize = LE32(info);
    std::int64_t width = 0, height = 0, bits = 0;
    if (infoSize == 12) {
        width = LE16(info + 4);
        height = LE16(info + 6);
        bits = LE16(info + 10);
    } else if (infoSize >= 40 && bytes.size() >= kFileHeader + 40) {
        const std::uint32_t compression = LE32(info + 16);
        if (compression != 0 && compression != 3) return 0; // plain rows or bit fields
        width = std::int32_t(LE32(info + 4));
        height = std::int32_t(LE32(info + 8));
        bits = LE16(info + 14);
    } else {
        return 0;
    }
    const std::int64_t stride = (std::llabs(width) * bits + 31) / 32 * 4;
    return std::int64_t(LE32(bytes.data() + 10)) + stride * std::llabs(height);
}

} // namespace

TLogoFile ReadLogoFile(const std::string& path) {
    platform::TFileStream file(path, platform::TFileStream::TMode::OpenReadGuarded);
    const std::int64_t size = file.Size();
    if (size > kLogoFileLimit)
        throw platform::EReadError("The file \"" + path + "\" is too large to be a logo");
    TLogoFile result;
    result.Permissions = file.Mode() & 07777;
    result.Bytes.resize(std::size_t(size));
    file.ReadBuffer(result.Bytes.data(), result.Bytes.size());
    return result;
}

bool IsWholeBitmap(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    if (LE32(bytes.data() + 2) > bytes.size() || DeclaredRasterEnd(bytes) > std::int64_t(bytes.size()))
        return false;
    try {
        platform::TMemoryStream stream(bytes.data(), bytes.size());
        pg::TPixelGraphic image;
        image.SetReadWarningAction(pg::pgwaIgnore);
        image.LoadFromStream(stream);
        return image.Width() > 0 && image.Height() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace zephrix
