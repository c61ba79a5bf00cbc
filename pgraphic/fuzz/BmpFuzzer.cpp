// libFuzzer target: any bytes given to the BMP reader must be described or fail with an exception,
// and must load or fail with an exception.
#include "DescribeAndLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::DescribeAndLoad(data, size, "bmp");
}
