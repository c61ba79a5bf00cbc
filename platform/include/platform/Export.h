// Marks the file and message-box services that the image library's shared object hands on to its
// callers: everything else stays inside whichever binary links it.
#pragma once

#define PLATFORM_EXPORT __attribute__((visibility("default")))
