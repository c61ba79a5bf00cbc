// Library-wide settings of the JPEG reader and writer, followed by reads and writes given no
// TCodecSettings of their own.
#pragma once

#include "pgraphic/CodecSettings.h"
#include "pgraphic/Export.h"

#include <cstdint>

namespace pg {

PGRAPHIC_EXPORT inline std::uint8_t PGJPEGReadDCTMethod = TCodecSettings{}.JPEGReadDCTMethod;
PGRAPHIC_EXPORT inline std::uint8_t PGJPEGWriteDCTMethod = TCodecSettings{}.JPEGWriteDCTMethod;
PGRAPHIC_EXPORT inline std::uint8_t PGJPEGQuality = TCodecSettings{}.JPEGQuality;
PGRAPHIC_EXPORT inline bool PGJPEGProgressive = TCodecSettings{}.JPEGProgressive;

} // namespace pg
