// libFuzzer target: any bytes given to the PNG reader must load or fail with an exception, and so
// must the description of them.
#include "formats/Png.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/MessageBox.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Warning boxes take their default answer without printing.
    static const platform::TScopedMessageBoxHandler quiet(platform::DefaultAnswer);
    pg::TPNGFileFormatReader reader;
    try {
        platform::TMemoryStream stream(data, size);
        pg::TPixelGraphic image;
        reader.Read(stream, image, 0);
    } catch (const std::exception&) {
    }
    try {
        platform::TMemoryStream stream(data, size);
        pg::TPGImageInfo info;
        reader.GetInfo(stream, 0, info);
    } catch (const std::exception&) {
    }
    return 0;
}
