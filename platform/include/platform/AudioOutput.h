// Whether the machine has anywhere to play sound: a sound server of the session or a sound card.
// Without one the sound library is not started at all: probing for a device that is not there only
// fills the terminal with the audio layer's complaints.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The places that tell whether sound can be played.
struct TAudioPlaces {
    std::string Driver;                 // the sound library's driver as the user chose it, if any
    std::string PulseServer;            // a sound server named by the environment, if any
    std::filesystem::path RuntimeDir;   // the session's runtime folder, where its sound server listens
    std::filesystem::path SoundDevices; // the kernel's sound devices (/dev/snd)
    std::filesystem::path OssDevice;    // the older sound device (/dev/dsp)

    // The places of this process: its environment and the system's devices.
    static TAudioPlaces OfThisProcess();
};

bool AudioOutputExists(const TAudioPlaces& places);

} // namespace platform
