// Library-wide settings of the PNG writer.
#pragma once

namespace pg {

// The writer's zlib compression level: 0 (none) to 9 (smallest), -1 for zlib's default.
inline int PGPNGCompressionLevel = -1;

} // namespace pg
