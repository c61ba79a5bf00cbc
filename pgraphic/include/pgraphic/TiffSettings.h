// Library-wide settings of the TIFF reader and writer, followed by reads and writes given no
// TCodecSettings of their own (where each is described).
#pragma once

#include "pgraphic/CodecSettings.h"

#include <cstdint>

namespace pg {

inline bool PGTIFFMultiImage = TCodecSettings{}.TIFFMultiImage;
inline int PGTIFFMaxImages = TCodecSettings{}.TIFFMaxImages;
inline std::uint16_t PGTIFFCompression = TCodecSettings{}.TIFFCompression;
inline bool PGTIFFWriteCMYK = TCodecSettings{}.TIFFWriteCMYK;
inline bool PGTIFFWhiteIsZero = TCodecSettings{}.TIFFWhiteIsZero;
inline bool PGTIFFBigEndian = TCodecSettings{}.TIFFBigEndian;
inline std::uint16_t PGTIFFResolutionUnit = TCodecSettings{}.TIFFResolutionUnit;
inline TPGTIFFRational PGTIFFXResolution = TCodecSettings{}.TIFFXResolution;
inline TPGTIFFRational PGTIFFYResolution = TCodecSettings{}.TIFFYResolution;

} // namespace pg
