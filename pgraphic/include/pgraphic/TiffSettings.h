// Library-wide settings of the TIFF reader and writer, followed by reads and writes given no
// TCodecSettings of their own (where each is described).
#pragma once

#include "pgraphic/CodecSettings.h"
#include "pgraphic/Export.h"

#include <cstdint>

namespace pg {

PGRAPHIC_EXPORT inline bool PGTIFFMultiImage = TCodecSettings{}.TIFFMultiImage;
PGRAPHIC_EXPORT inline int PGTIFFMaxImages = TCodecSettings{}.TIFFMaxImages;
PGRAPHIC_EXPORT inline std::uint16_t PGTIFFCompression = TCodecSettings{}.TIFFCompression;
PGRAPHIC_EXPORT inline bool PGTIFFWriteCMYK = TCodecSettings{}.TIFFWriteCMYK;
PGRAPHIC_EXPORT inline bool PGTIFFWhiteIsZero = TCodecSettings{}.TIFFWhiteIsZero;
PGRAPHIC_EXPORT inline bool PGTIFFBigEndian = TCodecSettings{}.TIFFBigEndian;
PGRAPHIC_EXPORT inline std::uint16_t PGTIFFResolutionUnit = TCodecSettings{}.TIFFResolutionUnit;
PGRAPHIC_EXPORT inline TPGTIFFRational PGTIFFXResolution = TCodecSettings{}.TIFFXResolution;
PGRAPHIC_EXPORT inline TPGTIFFRational PGTIFFYResolution = TCodecSettings{}.TIFFYResolution;

} // namespace pg
