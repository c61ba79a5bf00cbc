// TCodecSettings: what the readers and writers follow, passed with a read or a write so that
// threads with different wishes never share them.
#pragma once

#include "pgraphic/Export.h"

#include <cstdint>

namespace pg {

struct TPGTIFFRational {
    std::uint32_t Numerator;
    std::uint32_t Denominator;
};

// The member initialisers are the library's initial values; the library-wide variables of the same
// names (GammaCorrection, PGPxMBinary, PGPNG..., PGJPEG..., PGTIFF...) start from them and are what
// a read or write without settings follows.
struct PGRAPHIC_EXPORT TCodecSettings {
    // Loading gamma-corrects pixel data whose gamma differs from DisplayGamma.
    bool GammaCorrection = true;
    // The PBM, PGM and PPM writers use the binary forms (P4-P6) instead of ASCII (P1-P3).
    bool PxMBinary = false;

    // PNG writer's zlib level: 0 (none) to 9 (smallest), -1 for zlib's default.
    int PNGCompressionLevel = -1;
    // The PNG reader composites transparent files over their own bKGD colour when they have one.
    bool PNGUseFileBackground = true;
    // The PNG writer stores a gAMA chunk with the image's gamma.
    bool PNGWriteGamma = true;

    // JPEG decoder's DCT method (JDCT_ISLOW), unless the image asks for fast decoding.
    std::uint8_t JPEGReadDCTMethod = 0;
    // JPEG encoder's DCT method (JDCT_FLOAT).
    std::uint8_t JPEGWriteDCTMethod = 2;
    std::uint8_t JPEGQuality = 80;
    bool JPEGProgressive = false;

    // The TIFF reader walks the whole directory chain (image count, images after the first); when
    // false only the first image of a file is seen.
    bool TIFFMultiImage = false;
    // Most directories walked before the chain is taken as broken.
    int TIFFMaxImages = 1000;
    // TIFF writer compression: 1 none, 32773 PackBits.
    std::uint16_t TIFFCompression = 1;
    // The TIFF writer stores 24-bit images as four CMYK samples.
    bool TIFFWriteCMYK = false;
    // The TIFF writer stores grey and black-and-white images with white as zero.
    bool TIFFWhiteIsZero = false;
    // The TIFF writer's byte order: "MM" when true, "II" when false.
    bool TIFFBigEndian = false;
    // 0 none, 1 inch, 2 centimetre; written as ResolutionUnit = value + 1.
    std::uint16_t TIFFResolutionUnit = 1;
    TPGTIFFRational TIFFXResolution{300, 1};
    TPGTIFFRational TIFFYResolution{300, 1};

    // The library-wide variables as they are now.
    static TCodecSettings Defaults();
};

} // namespace pg
