#include <AL/al.h>
#include <AL/alc.h>
#include <emscripten.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_output.h"
#include "engine/trace/log.h"

namespace zd {
namespace {

WebAudioOutput* g_live = nullptr;

// Web Audio runs only once the page has had a tap (the page resumes every
// context then) and stops while the page is hidden; until then the output
// keeps the clock as if it played. (No === in EM_JS: the preprocessor splits it.)
// clang-format off
EM_JS(int, zd_js_audio_running, (), {
    var c = AL.currentCtx;
    return c && c.audioCtx && c.audioCtx.state == 'running' ? 1 : 0;
});
EM_JS(void, zd_js_audio_resume, (), {
    var c = AL.currentCtx;
    if (c && c.audioCtx && c.audioCtx.state == 'suspended') c.audioCtx.resume().catch(function() {});
});
// clang-format on

std::int16_t to_pcm(float v) {
    v = std::clamp(v, -1.0f, 1.0f);
    return static_cast<std::int16_t>(std::lrint(v * 32767.0f));
}

}  // namespace

WebAudioOutput* WebAudioOutput::live() {
    return g_live;
}

WebAudioOutput::~WebAudioOutput() {
    if (g_live == this) g_live = nullptr;
    if (!context_) return;
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(kBuffers, buffers_);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

bool WebAudioOutput::start() {
    if (context_) return true;
    if (tried_) return false;  // no device: said once, not on every tap
    tried_ = true;
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (!context || !alcMakeContextCurrent(context)) {
        log_warning("audio: the browser has no sound device; playing silently");
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
        return false;
    }
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    // The mixer renders at the device's rate, so nothing is resampled twice.
    if (rate > 0) rate_ = rate;
    alGenSources(1, &source_);
    alGenBuffers(kBuffers, buffers_);
    if (alGetError() != AL_NO_ERROR) {
        log_warning("audio: cannot make OpenAL buffers; playing silently");
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    device_ = device;
    context_ = context;
    free_.assign(buffers_, buffers_ + kBuffers);
    log_info(fmt::format("audio: OpenAL at {} Hz", rate_));
    return true;
}

void WebAudioOutput::set_paused(bool paused) {
    paused_ = paused;
    if (!context_) return;
    if (paused) {
        // What was queued is dropped: on return the sound goes on from now,
        // not from where the page was hidden.
        alSourceStop(source_);
        reclaim();
    }
}

void WebAudioOutput::reclaim() {
    ALint done = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &done);
    for (ALint i = 0; i < done && !queue_.empty(); ++i) {
        ALuint id = 0;
        alSourceUnqueueBuffers(source_, 1, &id);
        auto it =
            std::find_if(queue_.begin(), queue_.end(), [&](auto& q) { return q.first == id; });
        if (it != queue_.end()) queue_.erase(it);
        free_.push_back(id);
    }
}

std::size_t WebAudioOutput::frames_in_queue() {
    std::size_t frames = 0;
    for (auto& q : queue_) frames += q.second;
    ALint offset = 0;  // frames of the oldest buffer already played
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    return frames - std::min(frames, std::size_t(std::max(offset, 0)));
}

std::size_t WebAudioOutput::frames_wanted(std::size_t elapsed) {
    if (!wants_sound()) return elapsed;  // silent: keep time like the null output
    reclaim();
    if (free_.empty()) return 0;
    std::size_t target = std::size_t(latency_ * rate_);
    std::size_t queued = frames_in_queue();
    return queued >= target ? 0 : target - queued;
}

void WebAudioOutput::submit(const float* frames, std::size_t count) {
    if (!frames || count == 0 || !wants_sound() || free_.empty()) return;
    pcm_.resize(count * kChannels);
    for (std::size_t i = 0; i < count * kChannels; ++i) pcm_[i] = to_pcm(frames[i]);
    ALuint id = free_.back();
    free_.pop_back();
    alBufferData(id, AL_FORMAT_STEREO16, pcm_.data(), ALsizei(pcm_.size() * sizeof(std::int16_t)),
                 rate_);
    alSourceQueueBuffers(source_, 1, &id);
    queue_.emplace_back(id, count);
    queued_total_ += count;
    // Started for the first time, or run dry and stopped: play again.
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(source_);
}

bool WebAudioOutput::wants_sound() const {
    return started() && !paused_ && zd_js_audio_running();
}

std::unique_ptr<AudioOutput> open_audio_output(bool headless) {
    if (headless) return std::make_unique<NullAudioOutput>();
    auto out = std::make_unique<WebAudioOutput>();
    g_live = out.get();
    // Made now, its context waits for the page's first tap to run.
    out->start();
    return out;
}

extern "C" EMSCRIPTEN_KEEPALIVE void zd_web_start_audio() {
    if (!g_live) return;
    g_live->start();
    zd_js_audio_resume();
}

extern "C" EMSCRIPTEN_KEEPALIVE void zd_web_pause_audio(int paused) {
    if (g_live) g_live->set_paused(paused != 0);
}

}  // namespace zd
