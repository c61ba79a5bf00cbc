// Reading the window handle that the preview and password-change switches carry on the command line.
#pragma once

#include "saver/ScreenCapture.h"

#include <optional>
#include <string_view>

namespace saver {

// A 32-bit window handle written in decimal or as 0x hex, with blanks around it; nothing when the
// text is empty, not a number, zero or too large.
std::optional<TWindowHandle> ParseWindowHandle(std::string_view text);

// The preview's host: the command line without its first two characters ("/p 1234", "/P1234").
std::optional<TWindowHandle> PreviewParentOf(std::string_view commandLine);
// The password dialog's parent: the command line without its first three characters, so "/A1234"
// names 234.
std::optional<TWindowHandle> PasswordParentOf(std::string_view commandLine);

} // namespace saver
