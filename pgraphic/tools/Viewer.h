// `pgraphic view`: a window that shows one picture, stretched to the window.
#pragma once

#include "CommandLine.h"

namespace pgtool {

// Runs the viewer's event loop; 0 when the window was closed or the dialog cancelled, 1 when the
// picture could not be read.
int RunViewer(int& argc, char** argv, const TViewCommand& command);

} // namespace pgtool
