// Loading a shared module that lies beside the program, for parts that only some runs need.
#pragma once

#include <string>

namespace platform {

// Loads `fileName` from the program's folder (once; later calls reuse it) and returns the address of
// its `symbol`. Throws std::runtime_error naming the module and the cause when either is missing.
void* ProgramModuleSymbol(const std::string& fileName, const char* symbol);

} // namespace platform
