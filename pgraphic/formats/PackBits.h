// PackBits run-length coding of one row of bytes, as TIFF writers store it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pg {

// Appends the PackBits packets of `row` to `out`. Two equal bytes between literal bytes stay in the
// literal packet, where a repeat packet would cost as much and split it.
void PackBitsEncode(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out);

} // namespace pg
