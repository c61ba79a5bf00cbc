// The codec settings the reads and writes running on this thread follow.
#pragma once

#include "pgraphic/CodecSettings.h"

namespace pg {

// Makes `settings` the ones this thread's reads and writes follow while it lives; the library's
// load and save calls set one up around each reader or writer they run.
class TActiveCodecSettings {
public:
    explicit TActiveCodecSettings(const TCodecSettings& settings);
    ~TActiveCodecSettings();
    TActiveCodecSettings(const TActiveCodecSettings&) = delete;
    TActiveCodecSettings& operator=(const TActiveCodecSettings&) = delete;

private:
    const TCodecSettings* FOuter;
};

// The settings set up on this thread, else the library-wide variables as they are now (a reader or
// writer called directly).
TCodecSettings ActiveCodecSettings();

} // namespace pg
