// Whether the X display can be opened, asked before Qt is, which aborts the program without one.
#pragma once

namespace saver::app {

bool XDisplayOpens();

} // namespace saver::app
