// The desktop as the desktop portal pictures it, for compositors that lend no copy of their screens
// to clients (GNOME, KDE). The portal answers through a request object of its own; the wait for that
// answer is bounded, so a portal that is missing, refuses or never answers costs at most the bound.
#pragma once

#include <QImage>
#include <chrono>

namespace saver::app {

// The whole desktop as the portal of the session bus pictures it, without asking the user; a null
// image when there is no session bus or portal, it refuses, or it does not answer within `limit`.
// The file the portal wrote the picture into is removed once read. The caller's thread runs no
// events meanwhile: the exchange runs on a thread of its own.
QImage PortalScreenshot(std::chrono::milliseconds limit);

} // namespace saver::app
