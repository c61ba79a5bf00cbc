// libFuzzer target: any bytes given to the JPG reader must load or fail with an exception, and so
// must the description of them.
#include "formats/Jpeg.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/MessageBox.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Warning boxes take their default answer without printing.
    static const platform::TScopedMessageBoxHandler quiet(platform::DefaultAnswer);
    pg::TJPGFileFormatReader reader;
    try {
        platform::TMemoryStream stream(data, size);
        pg::TPixelGraphic image;
        // The rows of a huge image declared by a few bytes cost time, not coverage: the codec
        // decodes them from nothing. Reading stops after a few million pixels.
        image.SetOnProgress([](pg::TPixelGraphic& g, int step, int, bool& abort) {
            abort = std::int64_t(step) * g.Width() > 4'000'000;
        });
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
