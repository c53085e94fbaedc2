#pragma once
// Where mixed sound goes: stereo float frames (left, right interleaved) at
// the output's rate. The mixer asks how many frames are wanted, renders
// exactly that many and submits them; an output never makes the main thread wait.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zd {

class AudioOutput {
  public:
    static constexpr int kChannels = 2;
    virtual ~AudioOutput() = default;
    virtual int sample_rate() const = 0;
    // Frames to render now, given that `elapsed` frames of real time have passed.
    virtual std::size_t frames_wanted(std::size_t elapsed) = 0;
    // count frames of kChannels floats each; frames is null when
    // wants_sound() said no: count frames went by unheard.
    virtual void submit(const float* frames, std::size_t count) = 0;
    virtual const char* name() const = 0;
    // False when the sound would only be thrown away: the mixer then moves
    // its sources on through their clips without rendering them.
    virtual bool wants_sound() const { return true; }
};

// Headless: follows the frame clock and throws the sound away, optionally
// keeping it for tests: both sides, and folded to one (their mean) for
// tests that listen to the middle.
class NullAudioOutput : public AudioOutput {
  public:
    explicit NullAudioOutput(int rate = 44100) : rate_(rate) {}
    int sample_rate() const override { return rate_; }
    std::size_t frames_wanted(std::size_t elapsed) override { return elapsed; }
    void submit(const float* frames, std::size_t count) override;
    const char* name() const override { return "null"; }
    bool wants_sound() const override { return capture_; }

    void set_capture(bool on) { capture_ = on; }
    const std::vector<float>& captured() const { return captured_; }
    const std::vector<float>& captured_stereo() const { return stereo_; }
    void clear_captured() {
        captured_.clear();
        stereo_.clear();
    }
    std::uint64_t frames_submitted() const { return submitted_; }

  private:
    int rate_;
    bool capture_ = false;
    std::vector<float> captured_;
    std::vector<float> stereo_;
    std::uint64_t submitted_ = 0;
};

// One producer (the main thread), one consumer (the device's thread), no locks.
class AudioRing {
  public:
    explicit AudioRing(std::size_t capacity);
    std::size_t capacity() const { return buf_.size() - 1; }
    std::size_t size() const;
    // Returns how many were written; the rest is dropped rather than waited for.
    std::size_t write(const float* in, std::size_t n);
    // Returns how many were read.
    std::size_t read(float* out, std::size_t n);

  private:
    std::vector<float> buf_;
    std::atomic<std::size_t> head_{0};  // next write, owned by the producer
    std::atomic<std::size_t> tail_{0};  // next read, owned by the consumer
};

#ifndef __EMSCRIPTEN__
// The real sound device (SDL2). Keeps about `latency` seconds queued: the
// device thread pulls from the ring and plays silence when it runs dry.
class SdlAudioOutput : public AudioOutput {
  public:
    // nullptr (with one log line) when SDL has no usable audio device.
    static std::unique_ptr<SdlAudioOutput> open(double latency = 0.06);
    ~SdlAudioOutput() override;

    int sample_rate() const override { return rate_; }
    std::size_t frames_wanted(std::size_t elapsed) override;
    void submit(const float* frames, std::size_t count) override;
    const char* name() const override { return "sdl"; }
    std::uint64_t frames_played() const { return played_.load(); }
    std::uint64_t frames_starved() const { return starved_.load(); }

  private:
    static constexpr std::size_t kRingFrames = 32768;  // stereo frames
    SdlAudioOutput();
    static void callback(void* self, std::uint8_t* stream, int len);

    std::uint32_t device_ = 0;
    int rate_ = 44100;
    std::size_t target_ = 0;
    AudioRing ring_;
    std::atomic<std::uint64_t> played_{0};
    std::atomic<std::uint64_t> starved_{0};
};

#else
// The browser's sound: emscripten's OpenAL, which plays through Web Audio on
// the page's one thread. Phones let a page make sound only after a tap: the
// device is opened when the output is made, but its audio context runs only
// once the page resumes it on a tap (zd_web_start_audio(), see below, or the
// page resuming every context it made). Until then, and while the page is
// hidden, the output keeps the clock like the null output. Running, each
// frame takes back the buffers that have been played and queues what the
// mixer renders to keep about `latency` seconds ahead; nothing waits and no
// thread is needed.
class WebAudioOutput : public AudioOutput {
  public:
    explicit WebAudioOutput(double latency = 0.1) : latency_(latency) {}
    ~WebAudioOutput() override;

    // Opens the device; false (with one log line) when the browser has none,
    // and the output stays silent. Calling it again once started does nothing.
    bool start();
    bool started() const { return context_ != nullptr; }
    // While the page is hidden nothing is queued and the queue stops.
    void set_paused(bool paused);

    int sample_rate() const override { return rate_; }
    std::size_t frames_wanted(std::size_t elapsed) override;
    void submit(const float* frames, std::size_t count) override;
    const char* name() const override { return "openal"; }
    // Started, not paused, and the browser's audio context running.
    bool wants_sound() const override;
    std::uint64_t frames_queued_total() const { return queued_total_; }

    // The output the game plays through now (the last one made), or null.
    static WebAudioOutput* live();

  private:
    static constexpr int kBuffers = 16;
    void reclaim();
    std::size_t frames_in_queue();

    double latency_;
    int rate_ = 44100;
    void* device_ = nullptr;
    void* context_ = nullptr;
    unsigned source_ = 0;
    unsigned buffers_[kBuffers] = {};
    std::vector<unsigned> free_;
    std::vector<std::pair<unsigned, std::size_t> > queue_;  // buffer, frames: oldest first
    std::vector<std::int16_t> pcm_;
    bool paused_ = false;
    bool tried_ = false;
    std::uint64_t queued_total_ = 0;
};

// Hooks the page calls (exported from the wasm module):
//   zd_web_start_audio()  on a tap or key press: the audio context runs;
//   zd_web_pause_audio(1) when the page is hidden, (0) when it shows again.
extern "C" void zd_web_start_audio();
extern "C" void zd_web_pause_audio(int paused);
#endif

// The null output when headless; otherwise the device, falling back to the
// null output (after one log line) when there is none. In the browser the
// device is the OpenAL output, silent until the page's first tap.
std::unique_ptr<AudioOutput> open_audio_output(bool headless);

}  // namespace zd
