// Library-wide settings of the TIFF reader and writer.
#pragma once

#include "pgraphic/Export.h"

#include <cstdint>

namespace pg {

// Whether the reader walks the whole directory chain (image count, images after the first); when
// false only the first image of a file is seen.
PGRAPHIC_EXPORT inline bool PGTIFFMultiImage = false;
// Most directories walked before the chain is taken as broken.
PGRAPHIC_EXPORT inline int PGTIFFMaxImages = 1000;

// Writer compression: 1 none, 32773 PackBits.
PGRAPHIC_EXPORT inline std::uint16_t PGTIFFCompression = 1;
// The writer stores 24-bit images as four CMYK samples.
PGRAPHIC_EXPORT inline bool PGTIFFWriteCMYK = false;
// The writer stores grey and black-and-white images with white as zero.
PGRAPHIC_EXPORT inline bool PGTIFFWhiteIsZero = false;
// The writer's byte order: "MM" when true, "II" when false.
PGRAPHIC_EXPORT inline bool PGTIFFBigEndian = false;
// 0 none, 1 inch, 2 centimetre; written as ResolutionUnit = value + 1.
PGRAPHIC_EXPORT inline std::uint16_t PGTIFFResolutionUnit = 1;

struct TPGTIFFRational {
    std::uint32_t Numerator;
    std::uint32_t Denominator;
};
PGRAPHIC_EXPORT inline TPGTIFFRational PGTIFFXResolution{300, 1};
PGRAPHIC_EXPORT inline TPGTIFFRational PGTIFFYResolution{300, 1};

} // namespace pg
