/*
 * Measures the sound a run mixes without playing it. The constructor makes a silent output the
 * mixer's own, and each block the mixer submits reaches take(), which books it under the part of
 * the run now showing. take() also sums it into tenth-second windows, which close_window() turns
 * into silence and music figures, and copies the frames wanted for the WAV file. report() judges
 * the totals at the end, so it belongs after the last block. Without a mixer nothing is installed
 * or measured, and the report fails.
 */
#include "app/bot/audio_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_meter.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/scene/scene_manager.h"

namespace zd::app {

namespace {

// Each chapter and the place music it must be heard playing.
struct Expected {
    // Has to be spelled as part_now() returns it, since report() looks the part up by this name.
    const char* part;
    std::vector<const char*> music;
};
const Expected kChapterMusic[] = {
    {"chapter 1", {"sounds/music/morning"}},
    {"chapter 2", {"sounds/music/ride"}},
    {"chapter 3", {"sounds/music/zoo"}},
    {"chapter 4", {"sounds/music/dusk", "sounds/music/bedtime"}},
};

// Heard for less than this, a piece was only passing by (a fade's tail).
constexpr double kHeardSeconds = 5;

class CheckOutput : public AudioOutput {
  public:
    explicit CheckOutput(AudioCheck& check) : check_(check) {}
    int sample_rate() const override { return AudioCheck::kRate; }
    // Asks for as many frames as have elapsed, so nothing is buffered ahead and the sound keeps
    // pace with the run.
    std::size_t frames_wanted(std::size_t elapsed) override { return elapsed; }
    void submit(const float* frames, std::size_t count) override {
        if (frames) check_.take(frames, count);
    }
    const char* name() const override { return "check"; }

  private:
    AudioCheck& check_;
};

const char* verdict(bool ok) {
    return ok ? "ok" : "OUT OF BOUNDS";
}

}  // namespace

AudioCheck::AudioCheck(Session& session, Wav wav)
    : session_(session), mixer_(session.world().service<AudioMixer>()), wav_(std::move(wav)) {
    if (!mixer_) return;
    // The output holds a reference to this object, so the destructor has to take it out of the
    // mixer again.
    mixer_->set_output(std::make_unique<CheckOutput>(*this));
    // take() reads the music bus on its own, beside the finished mix.
    mixer_->set_keep_buses(true);
}

AudioCheck::~AudioCheck() {
    if (mixer_) {
        mixer_->set_keep_buses(false);
        mixer_->set_output(nullptr);
    }
}

// The lowest-numbered active chapter wins. Outside the chapters the scene's name serves, and
// "loading" while there is none.
std::string AudioCheck::part_now() {
    World& w = session_.world();
    for (int c = 1; c <= 4; ++c) {
        Object* root = w.find("/Chapter" + std::to_string(c));
        if (root && root->active_in_hierarchy()) return "chapter " + std::to_string(c);
    }
    SceneManager* scenes = w.service<SceneManager>();
    std::string scene = scenes ? scenes->current_scene() : "";
    return scene.empty() ? "loading" : scene;
}

void AudioCheck::take(const float* frames, std::size_t count) {
    const std::string part = part_now();
    // The map sorts by name, so the order in which parts were first heard is kept apart for the
    // report.
    if (!parts_.count(part)) part_order_.push_back(part);
    Part& p = parts_[part];
    p.seconds += double(count) / kRate;
    // A piece is credited with the whole block's length, so during a crossfade two pieces can both
    // gain the same seconds.
    for (const AudioMixer::Heard& h : mixer_->heard()) {
        if (h.group == AudioGroup::Music && h.clip->loopable && h.gain > 0.05f)
            p.music_heard[h.clip->name] += double(count) / kRate;
        if (h.group == AudioGroup::Effects && h.clip->name.rfind("sounds/animals/", 0) == 0 &&
            h.clip->name.find("birds") == std::string::npos)
            calls_.insert(h.clip);
    }
    const std::vector<float>& music = mixer_->bus(AudioGroup::Music);
    // 22050 / 10 gives 2205 frames. A window may span several blocks, which is why its sums live
    // in members.
    const std::size_t window = kRate / 10;
    for (std::size_t i = 0; i < count; ++i) {
        // A window belongs wholly to the part in which its first frame fell, even if the part
        // changes before it closes.
        if (window_frames_ == 0) window_part_ = part;
        double l = frames[2 * i], r = frames[2 * i + 1];
        p.clipped += (std::fabs(l) >= 1.0) + (std::fabs(r) >= 1.0);
        // The mean of both channels' power: 0.5 on the left and silence on the right add 0.125.
        window_mix_ += 0.5 * (l * l + r * r);
        // The bus holds one value per frame where the mix holds two. Frames beyond its end count
        // as silent music.
        if (i < music.size()) window_music_ += double(music[i]) * music[i];
        if (++window_frames_ == window) close_window();
    }
    // The time of the block's first frame, so frames_ may only advance after the copying below.
    // With from = 10, a block running from 9.9 s to 10.1 s passes the overlap test and gives its
    // second half.
    const double at = double(frames_) / kRate;
    if (!wav_.file.empty() && at + double(count) / kRate > wav_.from &&
        at < wav_.from + wav_.seconds)
        for (std::size_t i = 0; i < count; ++i) {
            double t = at + double(i) / kRate;
            if (t >= wav_.from && t < wav_.from + wav_.seconds)
                wav_frames_.insert(wav_frames_.end(), frames + 2 * i, frames + 2 * i + 2);
        }
    frames_ += count;
}

void AudioCheck::close_window() {
    const double seconds = double(window_frames_) / kRate;
    const double mix_db = to_db(window_mix_ / double(window_frames_));
    const double music_power = window_music_ / double(window_frames_);
    // One window at or above the limit ends the stretch, so only unbroken quiet adds up.
    if (mix_db < kSilentDb) {
        silent_run_ += seconds;
        if (silent_run_ > longest_silence_) {
            longest_silence_ = silent_run_;
            longest_silence_at_ = double(frames_) / kRate - silent_run_;
        }
    } else {
        silent_run_ = 0;
    }
    // Windows without music are left out, so pauses do not drag the mean down. Power is weighted
    // by time: 0.01 and 0.03 over 0.1 s each give 0.004 / 0.2 = 0.02.
    if (to_db(music_power) > -60) {
        Part& p = parts_[window_part_];
        p.music_power += music_power * seconds;
        p.music_seconds += seconds;
    }
    window_frames_ = 0;
    window_mix_ = window_music_ = 0;
}

bool AudioCheck::report(std::ostream& out) {
    if (!mixer_) {
        out << "audio check: no mixer to listen to\n";
        return false;
    }
    int failed = 0;
    // Each call with false adds one to the count that decides the result, so a figure should be
    // checked just once.
    auto check = [&](bool ok) {
        failed += ok ? 0 : 1;
        return verdict(ok);
    };
    const double seconds = double(frames_) / kRate;
    out << fmt::format("audio check: {:.1f} s of sound mixed at {} Hz in stereo, no device\n",
                       seconds, kRate);
    out << fmt::format(
        "  longest stretch below {:.0f} dBFS: {:.1f} s (from {:.1f} s)   limit {:.0f} s   {}\n",
        kSilentDb, longest_silence_, longest_silence_at_, kLongestSilence,
        check(longest_silence_ <= kLongestSilence));
    out << fmt::format("  samples past full scale: {}   {}\n", mixer_->clipped_samples(),
                       check(mixer_->clipped_samples() == 0));
    out << fmt::format("  turned down to stay under full scale: {:.1f} s\n",
                       double(mixer_->limited_frames()) / kRate);
    for (const std::string& name : part_order_) {
        const Part& p = parts_[name];
        if (p.clipped > 0)
            out << fmt::format("  {} sample(s) at full scale in {}\n", p.clipped, name);
        // Too little music to judge is printed but does not fail here; the chapters' required
        // pieces are checked further down.
        if (p.music_seconds < 1) {
            out << fmt::format("  music, {}: none ({:.1f} s)\n", name, p.seconds);
            continue;
        }
        double db = to_db(p.music_power / p.music_seconds);
        out << fmt::format(
            "  music, {}: {:.1f} dBFS over {:.1f} of {:.1f} s   bounds {:.0f}..{:.0f}   {}\n", name,
            db, p.music_seconds, p.seconds, kQuietestDb, kLoudestDb,
            check(db >= kQuietestDb && db <= kLoudestDb));
    }
    for (const Expected& e : kChapterMusic) {
        auto it = parts_.find(e.part);
        for (const char* clip : e.music) {
            double heard = 0;
            // A chapter never reached, or a piece never heard in it, leaves 0 seconds and so
            // fails.
            if (it != parts_.end())
                if (auto h = it->second.music_heard.find(clip); h != it->second.music_heard.end())
                    heard = h->second;
            out << fmt::format("  {} heard in {}: {:.1f} s   {}\n", clip, e.part, heard,
                               check(heard >= kHeardSeconds));
        }
    }
    std::vector<const AudioClip*> calls(calls_.begin(), calls_.end());
    // The set is ordered by address, which can differ between runs; sorting by name keeps the
    // report steady.
    std::sort(calls.begin(), calls.end(), [](auto* a, auto* b) { return a->name < b->name; });
    if (calls.empty()) {
        out << "  calls: none heard   " << check(false) << "\n";
    }
    for (const AudioClip* c : calls) {
        // Measured on the clip's own samples, not on the mix, so the gain it was played at does
        // not matter.
        Loudness l = measure_loudness(c->samples(), c->sample_rate);
        out << fmt::format(
            "  call {}: {:.1f} dBFS near (peak {:.1f})   bounds {:.0f}..{:.0f}   {}\n", c->name,
            l.rms_db, l.peak_db, kQuietestDb, kLoudestDb,
            check(l.rms_db >= kQuietestDb && l.rms_db <= kLoudestDb));
    }
    if (!wav_.file.empty()) {
        std::string error;
        if (write_wav(wav_.file, wav_frames_.data(), wav_frames_.size() / 2, 2, kRate, error))
            out << fmt::format("  wrote {:.1f} s from {:.1f} s to {}\n",
                               double(wav_frames_.size() / 2) / kRate, wav_.from, wav_.file);
        else
            out << "  " << error << "\n", ++failed;
    }
    out << (failed == 0 ? "audio check: passed\n"
                        : fmt::format("audio check: {} figure(s) out of bounds\n", failed));
    return failed == 0;
}

}  // namespace zd::app
