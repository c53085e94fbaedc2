/*
 * Runs sources through the mixer in steps of 0.1 s and checks the sound that comes out, the state
 * of each source and the number of voices. In the fixture, play() hands the source to the mixer,
 * world.frame() mixes one frame into a null output, and step() returns what that output captured.
 * Mixing is also what moves a source's position and drops it at its end, so position and voice
 * count are mostly read after a step. Later tests call the mixer without a world service, compare
 * captured with uncaptured output, and exercise the ring buffer and the choice of output device.
 */
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/audio_source.h"
#include "engine/audio/register.h"
#include "engine/core/object.h"
#include "engine/trace/log.h"

namespace zd {
namespace {

// Output and clips at 1000 Hz and frames of 0.1 s: 100 output frames a frame.
constexpr int kRate = 1000;

// A flat level lets a test read the gain straight from any output sample: 0.25 out of a 0.5 clip
// means a gain of one half. The samples are assigned directly, so no description is involved.
std::shared_ptr<AudioClip> constant_clip(std::size_t n, float value = 0.5f) {
    auto c = std::make_shared<AudioClip>();
    c->name = "sounds/flat";
    c->sample_rate = kRate;
    c->samples().assign(n, value);
    return c;
}

// One world with a capturing mixer and one source that stays silent until a test calls play().
class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        register_audio(Registry::global());
        world.trace().set_capture(true);
        auto out = std::make_unique<NullAudioOutput>(kRate);
        // Capture is needed for more than reading the result: a null output that doesn't capture
        // reports that it wants no sound, and then nothing is rendered.
        out->set_capture(true);
        // Pointer taken before the output is moved into the mixer, which owns it from then on.
        output = out.get();
        mixer = &world.add_service<AudioMixer>(std::move(out));
        obj = world.create_object("Speaker");
        src = obj->add_component<AudioSource>();
        src->play_on_awake = false;
    }
    // Output of the next frame.
    std::vector<float> step() {
        // Without this the result would also hold the sound of earlier frames. What comes back has
        // one value per output frame, so 100 for a step, unlike the stereo pairs that mix()
        // writes.
        output->clear_captured();
        world.frame(0.1f);
        return output->captured();
    }
    // Counts samples that are not exactly zero, so it tells how long a flat clip sounded, but says
    // nothing of its level.
    static int audible(const std::vector<float>& v) {
        return int(std::count_if(v.begin(), v.end(), [](float s) { return s != 0.0f; }));
    }

    // Owns everything the pointers below refer to, so they are valid only as long as it lives, and
    // obj and src only until the object is destroyed.
    World world;
    NullAudioOutput* output = nullptr;
    AudioMixer* mixer = nullptr;
    Object* obj = nullptr;
    AudioSource* src = nullptr;
};

TEST_F(MixerTest, PlayEmitsSoundAndAClipPlaysOnceToItsEnd) {
    // 150 samples at 1000 Hz last a frame and a half: 100 audible in the first step, 50 in the
    // second, none in the third.
    src->clip = constant_clip(150);
    src->play();
    // The event is there before any frame has run, so it comes from play() and not from the
    // mixing.
    auto ev = world.trace().of_kind("sound");
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0]["path"], "/Speaker");
    EXPECT_EQ(ev[0]["clip"], "sounds/flat");

    auto first = step();
    ASSERT_EQ(first.size(), 100u);
    EXPECT_EQ(audible(first), 100);
    EXPECT_FLOAT_EQ(first[0], 0.5f);
    EXPECT_TRUE(src->is_playing());

    auto second = step();
    EXPECT_EQ(audible(second), 50);
    EXPECT_FALSE(src->is_playing());
    // The voice is dropped in the same frame in which its clip ends, not one frame later.
    EXPECT_EQ(mixer->voice_count(), 0u);
    EXPECT_EQ(audible(step()), 0);
}

TEST_F(MixerTest, WithoutAClipNothingPlaysAndNothingIsEmitted) {
    EXPECT_FALSE(src->has_clip());
    src->play();
    // An unset clip and a clip with no samples must behave alike: no voice, no event and no error.
    src->clip = std::make_shared<AudioClip>();  // assigned but empty
    src->play();
    EXPECT_FALSE(src->is_playing());
    EXPECT_TRUE(world.trace().of_kind("sound").empty());
    EXPECT_EQ(audible(step()), 0);
}

TEST_F(MixerTest, LoopKeepsPlayingAcrossTheSeam) {
    src->clip = constant_clip(30);
    src->loop = true;
    src->play();
    // Each step holds three whole passes of 30 samples and 10 of a fourth, so a gap at the seam
    // would bring the count below 100.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(audible(step()), 100);
    EXPECT_TRUE(src->is_playing());
    // After 500 frames the position is 20 in the 30-sample clip (500 = 16 * 30 + 20), so the last
    // 10 samples play out within the next step.
    src->loop = false;  // lets the current pass finish
    step();
    EXPECT_FALSE(src->is_playing());
}

TEST_F(MixerTest, VolumeMuteAndMasterScaleTheMix) {
    struct Case {
        float volume;
        bool mute;
        float master;
        float expect;
    };
    // The gains multiply: 0.5 * volume * master. The last row shows that a volume above 1 counts
    // as 1, since 3 still gives 0.5.
    const Case cases[] = {{1, false, 1, 0.5f}, {0.5f, false, 1, 0.25f}, {0, false, 1, 0},
                          {1, true, 1, 0},     {1, false, 0.5f, 0.25f}, {3, false, 1, 0.5f}};
    src->clip = constant_clip(10000);
    for (const Case& c : cases) {
        src->volume = c.volume;
        src->mute = c.mute;
        mixer->master_volume = c.master;
        // Restarting for each row takes the clip back to its beginning, and 10000 samples are far
        // more than a step uses, so the clip can't end during a check.
        src->play();
        EXPECT_FLOAT_EQ(step()[10], c.expect) << c.volume << " " << c.mute << " " << c.master;
    }
}

TEST_F(MixerTest, EachSourceFollowsTheVolumeOfItsGroupOnly) {
    struct Case {
        AudioGroup group;
        float music, effects;
        float expect;
    };
    // Both group volumes are set in every row, so a source that followed the wrong one would show
    // it: effects stay at 0.5 with music at 0. A group volume of 2 counts as 1.
    const Case cases[] = {{AudioGroup::Effects, 1, 0.5f, 0.25f},
                          {AudioGroup::Effects, 0, 1, 0.5f},
                          {AudioGroup::Music, 0.4f, 1, 0.2f},
                          {AudioGroup::Music, 0, 1, 0},
                          {AudioGroup::Music, 2, 1, 0.5f}};
    src->clip = constant_clip(10000);
    for (const Case& c : cases) {
        src->group = c.group;
        mixer->set_group_volume(AudioGroup::Music, c.music);
        mixer->set_group_volume(AudioGroup::Effects, c.effects);
        src->play();
        EXPECT_FLOAT_EQ(step()[10], c.expect) << int(c.group) << " " << c.music << " " << c.effects;
    }
}

TEST_F(MixerTest, SourcesAddUpAndTheSumStaysUnderFullScale) {
    Object* other = world.create_object("Other");
    auto* second = other->add_component<AudioSource>();
    second->play_on_awake = false;
    src->clip = constant_clip(1000, 0.3f);
    second->clip = constant_clip(1000, 0.4f);
    src->play();
    second->play();
    EXPECT_FLOAT_EQ(step()[0], 0.7f);
    // The first source is still playing at 0.3, so the sum would be 1.2; the output must stop at
    // the ceiling instead.
    second->clip = constant_clip(1000, 0.9f);
    second->play();
    EXPECT_FLOAT_EQ(step()[0], AudioMixer::kCeiling);
}

TEST_F(MixerTest, PitchResamplesTheClip) {
    auto ramp = std::make_shared<AudioClip>();
    ramp->sample_rate = kRate;
    // Each sample is its index divided by 400, so an output value tells which clip position it was
    // read from.
    for (int i = 0; i < 400; ++i) ramp->samples().push_back(float(i) / 400.0f);
    src->clip = ramp;
    src->pitch = 0.5f;
    src->play();
    auto out = step();
    // Half speed: every other output frame falls halfway between two samples.
    EXPECT_FLOAT_EQ(out[1], 0.5f / 400.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f / 400.0f);
    // 100 output frames at half speed move 50 samples through the clip.
    EXPECT_DOUBLE_EQ(src->position(), 50.0);

    src->pitch = 2.0f;
    // play() goes back to position 0, so the 200 read below comes from this one step at double
    // speed.
    src->play();
    step();
    EXPECT_DOUBLE_EQ(src->position(), 200.0);
    step();
    EXPECT_FALSE(src->is_playing());  // 400 samples at double speed last 0.2 s
}

TEST_F(MixerTest, ClipRateDifferentFromTheOutputIsConverted) {
    auto clip = constant_clip(100);
    // Half the output's rate, so each output frame moves half a sample and the 100 samples fill
    // 200 frames. The last of these reads position 99.5, past the final sample, and must still be
    // audible.
    clip->sample_rate = kRate / 2;  // 0.2 s of sound
    src->clip = clip;
    src->play();
    EXPECT_EQ(audible(step()), 100);
    EXPECT_EQ(audible(step()), 100);
    EXPECT_EQ(audible(step()), 0);
}

TEST_F(MixerTest, PitchZeroPauseAndResumeHoldThePosition) {
    src->clip = constant_clip(1000);
    src->play();
    step();
    // Pitch 0 freezes the clip but leaves the source playing, whereas pause() below makes
    // is_playing() false. Both are silent and both hold the position at 100.
    src->pitch = 0;
    EXPECT_EQ(audible(step()), 0);
    EXPECT_DOUBLE_EQ(src->position(), 100.0);
    EXPECT_TRUE(src->is_playing());

    src->pitch = 1;
    src->pause();
    EXPECT_FALSE(src->is_playing());
    EXPECT_TRUE(src->is_paused());
    EXPECT_EQ(audible(step()), 0);
    EXPECT_DOUBLE_EQ(src->position(), 100.0);
    src->resume();
    step();
    EXPECT_DOUBLE_EQ(src->position(), 200.0);

    src->stop();
    EXPECT_FALSE(src->is_playing());
    EXPECT_EQ(audible(step()), 0);
    EXPECT_EQ(mixer->voice_count(), 0u);
}

TEST_F(MixerTest, PlayRestartsFromTheBeginning) {
    src->clip = constant_clip(1000);
    src->play();
    step();
    src->play();
    // The position is reset by play() itself, before the next frame is mixed.
    EXPECT_DOUBLE_EQ(src->position(), 0.0);
    EXPECT_EQ(mixer->voice_count(), 1u);  // not mixed twice
    // A source added twice would be summed with itself and come out louder than 0.5.
    EXPECT_FLOAT_EQ(step()[0], 0.5f);
    EXPECT_EQ(world.trace().of_kind("sound").size(), 2u);
}

TEST_F(MixerTest, SoundFollowsRealTimeWhileTheGameIsFrozen) {
    src->clip = constant_clip(1000);
    src->play();
    // The step still passes 0.1 s of real time, and that is what the mixer counts; scaled time
    // would give no samples at all.
    world.set_time_scale(0);
    EXPECT_EQ(audible(step()), 100);
}

TEST_F(MixerTest, DeactivatingStopsAndDestroyingIsSafe) {
    src->clip = constant_clip(1000);
    src->loop = true;
    src->play();
    step();
    obj->set_active(false);
    EXPECT_FALSE(src->is_playing());
    EXPECT_EQ(audible(step()), 0);

    int warnings = 0;
    // The sink refers to a local counter, so it has to be removed before the test returns.
    int sink =
        add_log_sink([&](LogLevel l, std::string_view) { warnings += l == LogLevel::Warning; });
    src->play();  // inactive: refused with a warning
    remove_log_sink(sink);
    EXPECT_FALSE(src->is_playing());
    EXPECT_EQ(warnings, 1);

    obj->set_active(true);
    src->play();
    // Destroyed while its voice is still in the mixer. The step that follows is not checked; the
    // one after it must be silent and have no voice left.
    world.destroy(obj);
    step();
    EXPECT_EQ(audible(step()), 0);
    EXPECT_EQ(mixer->voice_count(), 0u);
}

TEST_F(MixerTest, PlayOnAwakeStartsWhenEnabled) {
    // Created unborn so that the clip can be set before the source wakes; play-on-awake would
    // otherwise find nothing to play.
    Object* o = world.create_unborn("Music");
    auto* music = o->add_component<AudioSource>();
    music->clip = constant_clip(1000);
    EXPECT_TRUE(music->play_on_awake);
    world.bring_to_life(o);
    EXPECT_TRUE(music->is_playing());
    music->set_enabled(false);
    EXPECT_FALSE(music->is_playing());
    // Enabling again starts the clip again, so play_on_awake applies to every enabling and not
    // only to the first.
    music->set_enabled(true);
    EXPECT_TRUE(music->is_playing());
}

TEST_F(MixerTest, RegisteredWithSceneNamesAndOperations) {
    const ClassInfo* info = Registry::global().find("AudioSource");
    ASSERT_TRUE(info);
    std::vector<std::string> names;
    for (auto& f : info->fields) names.push_back(f.name);
    // The comparison covers names and order, so adding, renaming or moving a registered field
    // means changing this list too. The names are spelled differently from the C++ members, as
    // with playOnAwake and play_on_awake.
    EXPECT_EQ(names,
              (std::vector<std::string>{"clip", "volume", "pitch", "loop", "playOnAwake", "mute",
                                        "group", "spatial", "minDistance", "maxDistance", "fade"}));
    EXPECT_EQ(info->field("clip")->target, "sound");
    src->clip = constant_clip(1000);
    EXPECT_TRUE(src->call("Play"));
    EXPECT_TRUE(src->is_playing());
    EXPECT_TRUE(src->call("Pause"));
    EXPECT_TRUE(src->is_paused());
    EXPECT_TRUE(src->call("Stop"));
    // Stop also clears the paused state, so the source can't be left paused and stopped at once.
    EXPECT_FALSE(src->is_paused());
}

TEST(AudioMixerAlone, ASourceFollowedByAGoneMixerJoinsTheNextOne) {
    World world;  // no mixer service: play only keeps state
    register_audio(Registry::global());
    auto* src = world.create_object("Speaker")->add_component<AudioSource>();
    src->clip = constant_clip(1000);
    src->play();
    std::vector<float> buf(2 * 10);  // ten stereo frames
    {
        AudioMixer first(std::make_unique<NullAudioOutput>(kRate));
        // Adding the same source twice leaves a single voice.
        first.add_voice(*src);
        first.add_voice(*src);
        EXPECT_EQ(first.voice_count(), 1u);
        first.mix(buf.data(), 10);
    }
    // The first mixer is gone by now while the source lives on. The source must no longer count as
    // belonging to it, or the second mixer would not take it.
    AudioMixer second(std::make_unique<NullAudioOutput>(kRate));
    second.add_voice(*src);
    EXPECT_EQ(second.voice_count(), 1u);
    second.mix(buf.data(), 10);
    // Left and right values of the tenth and last frame.
    EXPECT_FLOAT_EQ(buf[18], 0.5f);
    EXPECT_FLOAT_EQ(buf[19], 0.5f);
    // Ten frames from each mixer: the position belongs to the source, so it carries over from one
    // to the other.
    EXPECT_DOUBLE_EQ(src->position(), 20.0);
}

// Headless without capture nothing is rendered, yet every source moves
// through its clip, loops and ends on the same frame as when it is heard.
TEST(AudioMixerAlone, UnheardSourcesKeepTimeWithHeardOnes) {
    register_audio(Registry::global());
    struct Case {
        const char* name;
        std::size_t samples;
        bool loop;
        float pitch;
    };
    const Case cases[] = {
        {"one shot", 550, false, 1},
        {"one shot, faster", 550, false, 1.7f},
        {"loop", 130, true, 1},
        {"loop, slower", 130, true, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World heard_world, unheard_world;
        auto heard_out = std::make_unique<NullAudioOutput>(kRate);
        heard_out->set_capture(true);
        heard_world.add_service<AudioMixer>(std::move(heard_out));
        AudioMixer& unheard =
            unheard_world.add_service<AudioMixer>(std::make_unique<NullAudioOutput>(kRate));
        // This is what makes the mixer skip rendering; were it true, both worlds would take the
        // same path and the comparison would show nothing.
        EXPECT_FALSE(unheard.output().wants_sound());
        AudioSource* sources[2];
        World* worlds[2] = {&heard_world, &unheard_world};
        for (int k = 0; k < 2; ++k) {
            sources[k] = worlds[k]->create_object("Speaker")->add_component<AudioSource>();
            sources[k]->clip = constant_clip(c.samples);
            sources[k]->loop = c.loop;
            sources[k]->pitch = c.pitch;
            sources[k]->play();
        }
        // Two of the eight frames are spent paused, which leaves six that play. At pitch 1 they
        // cover 600 samples, so the 550-sample clip ends in the last one; at 1.7 each covers 170
        // and it ends in the fourth.
        for (int frame = 0; frame < 8; ++frame) {
            if (frame == 3) sources[0]->pause(), sources[1]->pause();
            if (frame == 5) sources[0]->resume(), sources[1]->resume();
            heard_world.frame(0.1f);
            unheard_world.frame(0.1f);
            ASSERT_EQ(sources[1]->is_playing(), sources[0]->is_playing()) << "frame " << frame;
            EXPECT_NEAR(sources[1]->position(), sources[0]->position(), 1e-6) << "frame " << frame;
        }
        // By now the one-shots have ended and the loops go on, so the expected state equals the
        // loop flag.
        EXPECT_EQ(sources[0]->is_playing(), c.loop);
    }
}

TEST(AudioRing, KeepsOrderAcrossTheWrapAndDropsWhatDoesNotFit) {
    AudioRing ring(8);
    float in[12], out[12];
    for (int i = 0; i < 12; ++i) in[i] = float(i);
    EXPECT_EQ(ring.write(in, 5), 5u);
    EXPECT_EQ(ring.read(out, 3), 3u);
    // Still queued are 3 and 4, so there is room for 5 to 10 and the 11 is dropped. What doesn't
    // fit is the newest data; queued values are not overwritten.
    EXPECT_EQ(ring.write(in + 5, 7), 6u);  // 8 fit, 2 were still queued
    EXPECT_EQ(ring.size(), 8u);
    // A read that asks for more than is queued returns what there is and reports the count.
    EXPECT_EQ(ring.read(out, 12), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], float(i + 3));
    EXPECT_EQ(ring.read(out, 1), 0u);
}

#ifndef __EMSCRIPTEN__
TEST(AudioOutput, NoDeviceFallsBackToTheNullOutputWithOneLogLine) {
    // SDL takes its audio driver from this variable, so an unknown name makes opening a device
    // fail on any machine. It is unset again before the first ASSERT, which could otherwise leave
    // it set for later tests.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    int lines = 0;
    int sink = add_log_sink([&](LogLevel, std::string_view) { ++lines; });
    auto out = open_audio_output(false);
    remove_log_sink(sink);
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(out);
    EXPECT_STREQ(out->name(), "null");
    EXPECT_EQ(lines, 1);
    EXPECT_STREQ(open_audio_output(true)->name(), "null");
}

TEST(AudioOutput, DeviceThreadPullsWhatTheMixerSubmits) {
    // The dummy driver accepts sound without any hardware, so the real SDL path can run on a
    // machine with no sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto sdl = SdlAudioOutput::open();
    unsetenv("SDL_AUDIODRIVER");
    if (!sdl) GTEST_SKIP() << "SDL has no dummy audio driver here";
    std::size_t want = sdl->frames_wanted(0);
    ASSERT_GT(want, 0u);
    // Two floats per frame, while submit() and frames_wanted() count in frames.
    std::vector<float> tone(2 * want, 0.25f);
    sdl->submit(tone.data(), want);
    EXPECT_LT(sdl->frames_wanted(0), want);  // queued, so less is wanted
}
#else
// The browser's output before its audio context runs (before the page's
// first tap), and under node, where there is no Web Audio at all: it keeps
// the clock like the null output and renders nothing, and a tap that finds no
// device says nothing more.
TEST(AudioOutput, BrowserOutputKeepsTheClockUntilItsContextRuns) {
    int lines = 0;
    int sink = add_log_sink([&](LogLevel, std::string_view) { ++lines; });
    auto out = open_audio_output(false);
    ASSERT_TRUE(out);
    EXPECT_STREQ(out->name(), "openal");
    EXPECT_EQ(lines, 1) << "no sound device under node";
    // Points at the output that out owns, so it must not be used after out.reset() below.
    auto* web = WebAudioOutput::live();
    ASSERT_EQ(web, out.get());
    EXPECT_FALSE(web->wants_sound());
    EXPECT_EQ(web->frames_wanted(735), 735u);
    // Called twice because a page can be tapped repeatedly; neither call may add a log line or
    // start the output.
    zd_web_start_audio();  // what the page calls on a tap
    zd_web_start_audio();
    remove_log_sink(sink);
    EXPECT_FALSE(web->started());
    EXPECT_EQ(lines, 1);
    std::vector<float> tone(2 * 735, 0.25f);
    // Sound submitted before the context runs is dropped, not queued, so the wanted count stays
    // the same and no old sound is waiting when it starts.
    web->submit(tone.data(), 735);
    EXPECT_EQ(web->frames_queued_total(), 0u);
    EXPECT_EQ(web->frames_wanted(735), 735u);
    out.reset();
    EXPECT_EQ(WebAudioOutput::live(), nullptr);
    zd_web_start_audio();  // no output left: nothing happens
    EXPECT_STREQ(open_audio_output(true)->name(), "null");
}
#endif

}  // namespace
}  // namespace zd
