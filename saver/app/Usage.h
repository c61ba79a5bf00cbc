// What "frolicade --help" prints.
#pragma once

namespace saver::app {

// One literal joined from adjacent pieces at compile time. Every line, the last included, ends in
// its own newline, so the text can be written out as it stands. Being inline constexpr, it is a
// single object shared by every file that includes this header, and needs no definition elsewhere.
inline constexpr const char* kUsage =
    "usage: frolicade [/S | /C | /P WINDOW | /A [WINDOW]]\n"
    "       frolicade --help | --version\n"
    "\n"
    "A screen saver: a crowd of dancing Bopplers over the desktop, a colour or a gradient.\n"
    "Only the first two characters of the command line choose the mode, in any case.\n"
    "\n"
    "  /S         run the saver full screen until a key is pressed or the mouse jumps\n"
    "             (more than 13 pixels between two of its moves, 200 over the gradient);\n"
    "             a slow movement or a click never ends it; on Wayland every output\n"
    "  /C         open the configuration dialog (also without a switch or with an unknown one)\n"
    "  /P WINDOW  show the preview inside the X window WINDOW (decimal or 0x hexadecimal)\n"
    "  /A         change the saver password: nothing to do, the session's own password is used\n"
    "  --help     show this text and quit\n"
    "  --version  show the version and quit\n"
    "\n"
    "Settings: $XDG_CONFIG_HOME/Frolicade.ini (default ~/.config). See frolicade(6).\n";

} // namespace saver::app
