// libFuzzer target for the PCX reader.
#include "DescribeAndLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::DescribeAndLoad(data, size, "pcx");
}
