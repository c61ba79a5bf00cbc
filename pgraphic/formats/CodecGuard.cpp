// The landing place of the codec libraries' error jumps.
#include "formats/CodecGuard.h"

namespace pg {

bool Guarded(std::jmp_buf& jump, TCodecCall call, void* state) {
    if (setjmp(jump) != 0) return false;
    call(state);
    return true;
}

} // namespace pg
