/*
 * Counts the frames handed to a silent output, keeping them only when capture is on, and passes
 * floats between two threads through a ring in which each index is written by one side alone.
 */
#include "engine/audio/audio_output.h"

#include <algorithm>
#include <cstring>

namespace zd {

void NullAudioOutput::submit(const float* frames, std::size_t count) {
    submitted_ += count;
    if (!capture_ || !frames) return;
    stereo_.insert(stereo_.end(), frames, frames + kChannels * count);
    for (std::size_t i = 0; i < count; ++i)
        captured_.push_back(0.5f * (frames[2 * i] + frames[2 * i + 1]));
}

// One slot always stays empty, so equal indices mean empty and never full.
AudioRing::AudioRing(std::size_t capacity) : buf_(capacity + 1, 0.0f) {}

std::size_t AudioRing::size() const {
    std::size_t h = head_.load(std::memory_order_acquire),
                t = tail_.load(std::memory_order_acquire);
    return (h + buf_.size() - t) % buf_.size();
}

std::size_t AudioRing::write(const float* in, std::size_t n) {
    std::size_t h = head_.load(std::memory_order_relaxed);
    std::size_t t = tail_.load(std::memory_order_acquire);
    // The size is added before subtracting so the unsigned sum cannot go below zero: with 5 slots,
    // head 3 and tail 1, 2 are held and 2 free.
    std::size_t free = (t + buf_.size() - h - 1) % buf_.size();
    n = std::min(n, free);
    for (std::size_t i = 0; i < n; ++i) buf_[(h + i) % buf_.size()] = in[i];
    // Stored after the copy, with release, so a reader that sees the new head also sees the
    // samples.
    head_.store((h + n) % buf_.size(), std::memory_order_release);
    return n;
}

std::size_t AudioRing::read(float* out, std::size_t n) {
    std::size_t t = tail_.load(std::memory_order_relaxed);
    std::size_t h = head_.load(std::memory_order_acquire);
    std::size_t avail = (h + buf_.size() - t) % buf_.size();
    n = std::min(n, avail);
    for (std::size_t i = 0; i < n; ++i) out[i] = buf_[(t + i) % buf_.size()];
    tail_.store((t + n) % buf_.size(), std::memory_order_release);
    return n;
}

}  // namespace zd
