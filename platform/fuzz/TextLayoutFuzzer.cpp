// libFuzzer target: any bytes laid out as a message (see TextLayoutChecks.h for what must hold).
// Text in other scripts takes the shaped path: platform/fuzz/corpus holds seeds of it, written by
// make_text_seeds.py.
#include "TextLayoutChecks.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!platform::fuzz::TextLayoutDisagreement(data, size).empty()) std::abort();
    return 0;
}
