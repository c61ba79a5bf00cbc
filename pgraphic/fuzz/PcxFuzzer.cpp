// libFuzzer target: any bytes given to the PCX reader must load or fail with an exception,
// and describing them must do the same.
#include "pgraphic/FileFormat.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::TMemoryStream stream(data, size);
    pg::TPixelGraphic image;
    try {
        image.LoadIndexFromStream(stream, "pcx", 0);
    } catch (const std::exception&) {
    }
    platform::TMemoryStream again(data, size);
    pg::TPGImageInfo info;
    pg::GetImageInfo(again, "pcx", 0, info);
    return 0;
}
