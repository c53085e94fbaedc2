// The desktop's sound device through SDL2.
#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>

#include "engine/audio/audio_output.h"
#include "engine/trace/log.h"

namespace zd {

// The ring counts floats, not frames, hence the factor.
SdlAudioOutput::SdlAudioOutput() : ring_(kRingFrames * kChannels) {}

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(double latency) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_warning(fmt::format("audio: no sound device ({}); playing silently", SDL_GetError()));
        return nullptr;
    }
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput());
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::callback;
    want.userdata = out.get();
    SDL_AudioSpec have{};
    // A device opens paused, so the callback cannot run before rate and target are set.
    SDL_AudioDeviceID dev =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) {
        log_warning(fmt::format("audio: no sound device ({}); playing silently", SDL_GetError()));
        // device_ is still 0 here, so the destructor will not undo the init; it is done by hand.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    out->device_ = dev;
    // Only the rate may differ from what was asked; SDL converts format and channels itself.
    out->rate_ = have.freq;
    // At least two device buffers, since each callback takes a whole one: 44100 Hz at 0.06 s gives
    // about 2646 frames, above 2 * 1024.
    std::size_t target =
        std::max<std::size_t>(std::size_t(have.freq * latency), std::size_t(have.samples) * 2);
    out->target_ = std::min(target, out->ring_.capacity() / kChannels);
    SDL_PauseAudioDevice(dev, 0);
    return out;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) {
        // Must come before ring_ is destroyed: the callback reads it through the raw pointer in
        // userdata.
        SDL_CloseAudioDevice(device_);  // joins the device thread
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::callback(void* userdata, std::uint8_t* stream, int len) {
    auto* self = static_cast<SdlAudioOutput*>(userdata);
    auto* out = reinterpret_cast<float*>(stream);
    std::size_t n = std::size_t(len) / sizeof(float);
    std::size_t got = self->ring_.read(out, n);
    // SDL expects the whole buffer filled, so what the ring could not give becomes silence.
    std::fill(out + got, out + n, 0.0f);
    self->played_ += got / kChannels;
    self->starved_ += (n - got) / kChannels;
}

std::size_t SdlAudioOutput::frames_wanted(std::size_t) {
    // Elapsed time is ignored: topping up to the target follows the device's own clock. With a
    // target of 2646 and 2000 queued, 646 are wanted.
    std::size_t queued = ring_.size() / kChannels;
    return queued >= target_ ? 0 : target_ - queued;
}

void SdlAudioOutput::submit(const float* frames, std::size_t count) {
    // Whole frames only, or the sides would swap from here on.
    std::size_t room = (ring_.capacity() - ring_.size()) / kChannels;
    // The device thread can only add room after the check, so the write is never cut short inside
    // a frame.
    ring_.write(frames, std::min(count, room) * kChannels);
}

std::unique_ptr<AudioOutput> open_audio_output(bool headless) {
    if (!headless)
        if (auto sdl = SdlAudioOutput::open()) return sdl;
    return std::make_unique<NullAudioOutput>();
}

}  // namespace zd
