// Loading a shared module that lies beside the program.
#include "platform/ProgramModule.h"

#include "platform/Folders.h"

#include <dlfcn.h>
#include <stdexcept>

namespace platform {

void* ProgramModuleSymbol(const std::string& fileName, const char* symbol) {
    const std::string path = FolderOf(ProgramPath()) + fileName;
    // The module is never unloaded: the toolkit it brings keeps threads and handlers of its own.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) throw std::runtime_error("cannot load the module " + path + ": " + dlerror());
    void* address = dlsym(module, symbol);
    if (!address) throw std::runtime_error("the module " + path + " lacks " + symbol);
    return address;
}

} // namespace platform
