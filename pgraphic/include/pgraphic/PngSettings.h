// Library-wide settings of the PNG reader and writer, followed by reads and writes given no
// TCodecSettings of their own.
#pragma once

#include "pgraphic/CodecSettings.h"

namespace pg {

// The writer's zlib compression level: 0 (none) to 9 (smallest), -1 for zlib's default.
inline int PGPNGCompressionLevel = TCodecSettings{}.PNGCompressionLevel;
// Composite transparent files over their own bKGD colour when they have one.
inline bool PGPNGUseFileBackground = TCodecSettings{}.PNGUseFileBackground;
// Write a gAMA chunk with the image's gamma.
inline bool PGPNGWriteGamma = TCodecSettings{}.PNGWriteGamma;

} // namespace pg
