// Library-wide settings of the PNG writer.
#pragma once

#include "pgraphic/Export.h"

namespace pg {

// The writer's zlib compression level: 0 (none) to 9 (smallest), -1 for zlib's default.
PGRAPHIC_EXPORT inline int PGPNGCompressionLevel = -1;

} // namespace pg
