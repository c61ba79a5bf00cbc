// libFuzzer target: any bytes given to the PBM, PGM and PPM reader must be described or fail with an
// exception, and must load or fail with an exception.
#include "pgraphic/FileFormat.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

// A raster of hundreds of megabytes is legal, and a few header bytes declare one; mapping it costs
// seconds on a busy machine, which would leave the run no time for the decoder. Such inputs are
// only described (the size limits have tests of their own).
constexpr std::int64_t kLargestFuzzedRaster = std::int64_t(64) << 20;

bool DeclaresHugeRaster(const std::uint8_t* data, std::size_t size) {
    platform::TMemoryStream stream(data, size);
    pg::TPGImageInfo info;
    if (!pg::GetImageInfo(stream, "ppm", 0, info)) return false;
    const std::int64_t rowBytes = (std::int64_t(info.Width) * info.BitsPerPixel + 31) / 32 * 4;
    return rowBytes * info.Height > kLargestFuzzedRaster;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (DeclaresHugeRaster(data, size)) return 0;
    platform::TMemoryStream stream(data, size);
    pg::TPixelGraphic image;
    try {
        image.LoadIndexFromStream(stream, "ppm", 0);
    } catch (const std::exception&) {
    }
    return 0;
}
