// Library-wide settings of the TIFF reader and writer.
#pragma once

#include <cstdint>

namespace pg {

// Whether the reader walks the whole directory chain (image count, images after the first); when
// false only the first image of a file is seen.
inline bool PGTIFFMultiImage = false;
// Most directories walked before the chain is taken as broken.
inline int PGTIFFMaxImages = 1000;

// Writer compression: 1 none, 32773 PackBits.
inline std::uint16_t PGTIFFCompression = 1;
// The writer stores 24-bit images as four CMYK samples.
inline bool PGTIFFWriteCMYK = false;
// The writer stores grey and black-and-white images with white as zero.
inline bool PGTIFFWhiteIsZero = false;
// The writer's byte order: "MM" when true, "II" when false.
inline bool PGTIFFBigEndian = false;
// 0 none, 1 inch, 2 centimetre; written as ResolutionUnit = value + 1.
inline std::uint16_t PGTIFFResolutionUnit = 1;

struct TPGTIFFRational {
    std::uint32_t Numerator;
    std::uint32_t Denominator;
};
inline TPGTIFFRational PGTIFFXResolution{300, 1};
inline TPGTIFFRational PGTIFFYResolution{300, 1};

} // namespace pg
