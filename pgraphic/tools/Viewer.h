// `pgraphic view`: a window that shows one picture, fitted to the window with its shape kept (or
// stretched to it). It lives in a module of its own, which the tool loads only for this command.
#pragma once

#include "CommandLine.h"

namespace pgtool {

// Runs the viewer's event loop; 0 when the window was closed or the dialog cancelled, 1 when the
// picture named on the command line could not be read.
using TRunViewer = int (*)(int& argc, char** argv, const TViewCommand& command);

inline constexpr const char* kViewerModuleFile = "pgraphic_viewer.so";
inline constexpr const char* kViewerModuleSymbol = "PgraphicRunViewer";

} // namespace pgtool
