// Library-wide settings of the PNG reader and writer, followed by reads and writes given no
// TCodecSettings of their own.
#pragma once

#include "pgraphic/CodecSettings.h"
#include "pgraphic/Export.h"

namespace pg {

// The writer's zlib compression level: 0 (none) to 9 (smallest), -1 for zlib's default.
PGRAPHIC_EXPORT inline int PGPNGCompressionLevel = TCodecSettings{}.PNGCompressionLevel;
// Composite transparent files over their own bKGD colour when they have one.
PGRAPHIC_EXPORT inline bool PGPNGUseFileBackground = TCodecSettings{}.PNGUseFileBackground;
// Write a gAMA chunk with the image's gamma.
PGRAPHIC_EXPORT inline bool PGPNGWriteGamma = TCodecSettings{}.PNGWriteGamma;

} // namespace pg
