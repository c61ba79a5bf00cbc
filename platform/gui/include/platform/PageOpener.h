// Local pages (the help, the credits) opened with the desktop's opener.
#pragma once

#include <string>

class QUrl;

namespace platform {

// Opens `page` with the desktop's opener. When nothing on the system can open it (no opener, no
// browser), a message box with `caption` names the file instead, so that the user can find it.
void OpenPage(const QUrl& page, const std::string& caption);

} // namespace platform
