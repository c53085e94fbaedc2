#pragma once
// Where mixed sound goes: stereo float frames (left, right interleaved) at
// the output's rate. The mixer asks how many frames are wanted, renders
// exactly that many and submits them; an output never makes the main thread wait.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// The null output when headless; otherwise the device, falling back to the
// null output (after one log line) when there is none.
std::unique_ptr<AudioOutput> open_audio_output(bool headless);

}  // namespace zd
