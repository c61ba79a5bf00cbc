// The sound player on SDL2's audio subsystem; the callback copies the clip round and round.
#include "platform/SoundPlayer.h"

#include "platform/AudioOutput.h"
#include "platform/WaveFile.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr Uint16 BufferFrames = 2048;

struct TLoop {
    std::span<const std::uint8_t> Samples;
    std::size_t Position = 0;
};

class TPlayer {
public:
    ~TPlayer() {
        Stop();
        Close();
    }

    bool Play(std::span<const std::uint8_t> file) {
        Stop();
        Close();
        const auto clip = ParseWave(file);
        if (!clip || clip->Samples.empty()) return false;
        // SDL would catch SIGINT and SIGTERM and merely queue a quit event nobody reads: the program
        // could no longer be ended. It ends on those signals as its own code decides.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (!SDL_WasInit(SDL_INIT_AUDIO)) {
            // A machine without sound plays nothing, quietly.
            if (!AudioOutputExists(TAudioPlaces::OfThisProcess())) return false;
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        }
        FLoop = TLoop{clip->Samples, 0};
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(clip->Format.SamplesPerSecond);
        wanted.format = clip->Format.BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        wanted.channels = static_cast<Uint8>(clip->Format.Channels);
        // The device's thread wakes once a buffer: 2048 frames keep that at most about 25 times a
        // second at 44.1 kHz (5 at the clip's own 11 kHz), and a looping clip needs no quick answer.
        wanted.samples = BufferFrames;
        wanted.callback = &TPlayer::Fill;
        wanted.userdata = &FLoop;
        FDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (FDevice == 0) return false;
        SDL_PauseAudioDevice(FDevice, 0);
        return true;
    }

    // Silent at once: once paused, the device no longer reads the clip. Closing it waits for two
    // buffers to drain, a noticeable pause when the program is about to end anyway, so the device is
    // closed only before the next clip, or with the player; a program that ends leaves it to the
    // system.
    void Stop() {
        if (FDevice == 0) return;
        SDL_PauseAudioDevice(FDevice, 1);
        Close();
        FPaused = FDevice;
        FDevice = 0;
    }

    bool Playing() const { return FDevice != 0; }

private:
    void Close() {
        if (FPaused != 0) SDL_CloseAudioDevice(FPaused);
        FPaused = 0;
    }


    static void SDLCALL Fill(void* userdata, Uint8* stream, int length) {
        auto& loop = *static_cast<TLoop*>(userdata);
        auto wanted = static_cast<std::size_t>(length);
        while (wanted > 0) {
            const std::size_t n = std::min(wanted, loop.Samples.size() - loop.Position);
            std::memcpy(stream, loop.Samples.data() + loop.Position, n);
            stream += n;
            wanted -= n;
            loop.Position = (loop.Position + n) % loop.Samples.size();
        }
    }

    TLoop FLoop;
    SDL_AudioDeviceID FDevice = 0;
    SDL_AudioDeviceID FPaused = 0;
};

TPlayer& Player() {
    static TPlayer player;
    return player;
}

} // namespace

bool PlaySoundLoop(std::span<const std::uint8_t> file) {
    return Player().Play(file);
}
void StopSound() {
    Player().Stop();
}
bool IsSoundPlaying() {
    return Player().Playing();
}

} // namespace platform
