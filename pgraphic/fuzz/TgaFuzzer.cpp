// libFuzzer target: any bytes given to the TGA reader must load or fail with an exception.
#include "pgraphic/FileFormat.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::TMemoryStream stream(data, size);
    // Inputs that another reader takes by content belong to that reader's own target.
    const pg::TFileFormatReader* reader = pg::FindReader(stream, "tga");
    if (!reader || reader->ClassName() != "TTGAFileFormatReader") return 0;
    pg::TPGImageInfo info;
    pg::GetImageInfo(stream, "tga", 0, info);
    pg::TPixelGraphic image;
    try {
        image.LoadIndexFromStream(stream, "tga", 0);
    } catch (const std::exception&) {
    }
    return 0;
}
