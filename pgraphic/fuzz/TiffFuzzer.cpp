// libFuzzer target: any bytes given to the TIFF reader must load or fail with an exception, for the
// first and the second image of the directory chain.
#include "pgraphic/FileFormat.h"
#include "pgraphic/PixelGraphic.h"
#include "pgraphic/TiffSettings.h"
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pg::PGTIFFMultiImage = true;
    platform::TMemoryStream stream(data, size);
    // Inputs that another reader takes by content belong to that reader's own target.
    const pg::TFileFormatReader* reader = pg::FindReader(stream, "tif");
    if (!reader || reader->ClassName() != "TTIFFileFormatReader") return 0;
    pg::TPGImageInfo info;
    pg::GetImageInfo(stream, "tif", 0, info);
    for (int index : {0, 1}) {
        pg::TPixelGraphic image;
        image.SetReadWarningAction(pg::pgwaIgnore);
        try {
            stream.SetPosition(0);
            image.LoadIndexFromStream(stream, "tif", index);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
