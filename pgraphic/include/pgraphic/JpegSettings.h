// Library-wide settings of the JPEG reader and writer, followed by reads and writes given no
// TCodecSettings of their own.
#pragma once

#include "pgraphic/CodecSettings.h"

#include <cstdint>

namespace pg {

inline std::uint8_t PGJPEGReadDCTMethod = TCodecSettings{}.JPEGReadDCTMethod;
inline std::uint8_t PGJPEGWriteDCTMethod = TCodecSettings{}.JPEGWriteDCTMethod;
inline std::uint8_t PGJPEGQuality = TCodecSettings{}.JPEGQuality;
inline bool PGJPEGProgressive = TCodecSettings{}.JPEGProgressive;

} // namespace pg
