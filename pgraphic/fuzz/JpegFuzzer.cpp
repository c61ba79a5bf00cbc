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
    pg::TPGImageInfo info;
    try {
        platform::TMemoryStream stream(data, size);
        reader.GetInfo(stream, 0, info);
    } catch (const std::exception&) {
    }
    // A few bytes can declare an image of a gigabyte, which the codec then decodes from nothing:
    // that costs time, not coverage. The size checks that guard such images have tests of their own.
    if (std::int64_t(info.Width) * info.Height > 1'000'000) return 0;
    try {
        platform::TMemoryStream stream(data, size);
        pg::TPixelGraphic image;
        // The same for a file whose header only the reader, which goes on after warnings, accepts.
        image.SetOnProgress([](pg::TPixelGraphic& g, int step, int, bool& abort) {
            abort = std::int64_t(step) * g.Width() > 1'000'000;
        });
        reader.Read(stream, image, 0);
    } catch (const std::exception&) {
    }
    return 0;
}
