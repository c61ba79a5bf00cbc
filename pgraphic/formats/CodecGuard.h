// Calls into a C codec library whose error callbacks jump back instead of returning.
#pragma once

#include <csetjmp>

namespace pg {

using TCodecCall = void (*)(void* state);

// Runs call(state) with `jump` armed. Returns false when a codec callback jumped back to it; the
// callback has then noted what went wrong, and the caller throws once this frame has returned.
// Only plain data may live in the frames between this call and the jump, which skips destructors.
bool Guarded(std::jmp_buf& jump, TCodecCall call, void* state);

} // namespace pg
