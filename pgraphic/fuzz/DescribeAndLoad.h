// The body of the fuzz targets that hand bytes to one reader, chosen by extension: any input must be
// described or fail with an exception, and must load or fail with an exception.
#pragma once

#include "pgraphic/FileFormat.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <exception>

namespace fuzz {

// A raster of hundreds of megabytes is legal, and a few header bytes declare one; mapping it costs
// seconds on a busy machine, which would leave the run no time for the decoder. Such inputs are
// only described (the size limits have tests of their own).
constexpr std::int64_t kLargestFuzzedRaster = std::int64_t(64) << 20;

inline bool DeclaresHugeRaster(const std::uint8_t* data, std::size_t size, const char* extension) {
    platform::TMemoryStream stream(data, size);
    pg::TPGImageInfo info;
    if (!pg::GetImageInfo(stream, extension, 0, info)) return false;
    // A top-down bitmap gives its height as a negative number.
    const std::int64_t rows = info.Height < 0 ? -std::int64_t(info.Height) : info.Height;
    return pg::RasterBytes(info.Width, rows, info.BitsPerPixel) > kLargestFuzzedRaster;
}

inline int DescribeAndLoad(const std::uint8_t* data, std::size_t size, const char* extension) {
    if (DeclaresHugeRaster(data, size, extension)) return 0;
    platform::TMemoryStream stream(data, size);
    pg::TPixelGraphic image;
    try {
        image.LoadIndexFromStream(stream, extension, 0);
    } catch (const std::exception&) {
    }
    return 0;
}

} // namespace fuzz
