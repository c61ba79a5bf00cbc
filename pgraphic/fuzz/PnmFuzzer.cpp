// libFuzzer target for the PBM, PGM and PPM reader (one reading routine serves all six forms).
#include "DescribeAndLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::DescribeAndLoad(data, size, "ppm");
}
