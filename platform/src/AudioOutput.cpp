// A chosen driver is trusted (a test's file driver, a user's choice); otherwise a session's sound
// server socket or a card's playback device must be there.
#include "platform/AudioOutput.h"

#include <cstdlib>
#include <system_error>

namespace platform {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

bool HasPlaybackDevice(const std::filesystem::path& folder) {
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return false;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // ALSA names playback devices pcmC<card>D<device>p.
        const std::string name = entry.path().filename().string();
        if (name.starts_with("pcmC") && name.ends_with('p')) return true;
    }
    return false;
}

} // namespace

TAudioPlaces TAudioPlaces::OfThisProcess() {
    return {Environment("SDL_AUDIODRIVER"), Environment("PULSE_SERVER"), Environment("XDG_RUNTIME_DIR"),
            "/dev/snd", "/dev/dsp"};
}

bool AudioOutputExists(const TAudioPlaces& places) {
    if (!places.Driver.empty() || !places.PulseServer.empty()) return true;
    if (!places.RuntimeDir.empty() &&
        (Exists(places.RuntimeDir / "pulse" / "native") || Exists(places.RuntimeDir / "pipewire-0")))
        return true;
    return HasPlaybackDevice(places.SoundDevices) || Exists(places.OssDevice);
}

} // namespace platform
