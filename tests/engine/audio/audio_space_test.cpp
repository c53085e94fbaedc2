// What the listener hears of where sources are, how many there are, and the
// mixer's own controls: distance and side, the voice cap, the duck under a
// subtitle, fades and the places' music taking over, the mute.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/register.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace zd {
namespace {

constexpr int kRate = 1000;  // 100 output frames a 0.1 s frame

std::shared_ptr<AudioClip> flat(std::size_t n, float value = 0.5f) {
    auto c = std::make_shared<AudioClip>();
    c->name = "sounds/flat";
    c->sample_rate = kRate;
    c->samples().assign(n, value);
    return c;
}

class Space : public ::testing::Test {
  protected:
    void SetUp() override {
        register_audio(Registry::global());
        auto out = std::make_unique<NullAudioOutput>(kRate);
        out->set_capture(true);
        output = out.get();
        mixer = &world.add_service<AudioMixer>(std::move(out));
    }
    AudioSource* source(const char* name, vec3 at, bool spatial = true) {
        Object* o = world.create_object(name);
        o->set_position(at);
        auto* s = o->add_component<AudioSource>();
        s->play_on_awake = false;
        s->clip = flat(100000);
        s->loop = true;
        s->spatial = spatial;
        return s;
    }
    // The last stereo frame of the next frame's mix.
    std::pair<float, float> step() {
        output->clear_captured();
        world.frame(0.1f);
        const auto& st = output->captured_stereo();
        if (st.size() < 2) return {0, 0};
        return {st[st.size() - 2], st[st.size() - 1]};
    }

    World world;
    NullAudioOutput* output = nullptr;
    AudioMixer* mixer = nullptr;
};

TEST_F(Space, DistanceAttenuatesAndTheSideItLiesOnPans) {
    struct Case {
        const char* what;
        vec3 at;
        float left, right;  // of the clip's 0.5
    };
    // Listener at the origin facing +z, its right +x; near 2 m, far 30 m.
    const Case cases[] = {
        {"on the listener", {0, 0, 0}, 0.5f, 0.5f},
        {"ahead, within the near radius", {0, 0, 2}, 0.5f, 0.5f},
        {"ahead, twice the near radius", {0, 0, 4}, 0.25f * 26 / 28, 0.25f * 26 / 28},
        {"right beside", {2, 0, 0}, 0.5f * 0.2f, 0.5f},
        {"left beside", {-2, 0, 0}, 0.5f, 0.5f * 0.2f},
        {"ahead and right", {1.2f, 0, 1.2f}, 0.5f * (1 - 0.8f * std::sqrt(0.5f)), 0.5f},
        {"beyond the far radius", {0, 0, 31}, 0, 0},
        {"behind, like ahead", {0, 0, -4}, 0.25f * 26 / 28, 0.25f * 26 / 28},
    };
    mixer->set_listener(vec3(0), vec3(1, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSource* s = source("Speaker", c.at);
        s->play();
        auto [l, r] = step();
        EXPECT_NEAR(l, c.left, 1e-4f);
        EXPECT_NEAR(r, c.right, 1e-4f);
        world.destroy(&s->object());
        step();
    }
}

TEST_F(Space, FartherIsNeverLouderAndAPlainSourceIgnoresTheListener) {
    mixer->set_listener(vec3(0), vec3(1, 0, 0));
    AudioSource* s = source("Speaker", vec3(0));
    s->play();
    float last = 1;
    for (float d = 0; d < 35; d += 0.5f) {
        s->object().set_position({d * 0.6f, 0, d * 0.8f});
        step();
        auto [l, r] = step();  // the second frame ends at the new gain
        EXPECT_LE(std::max(l, r), last + 1e-6f) << d;
        last = std::max(l, r);
    }
    EXPECT_EQ(last, 0);
    s->spatial = false;
    step();
    auto [l, r] = step();
    EXPECT_FLOAT_EQ(l, 0.5f);
    EXPECT_FLOAT_EQ(r, 0.5f);
}

TEST_F(Space, TheListenerIsTheActiveCamera) {
    Object* cam = world.create_object("Cam");
    cam->add_component<Camera>();
    cam->set_position({10, 0, 0});
    AudioSource* s = source("Speaker", {12, 0, 0});  // 2 m to the camera's right
    s->play();
    auto [l, r] = step();
    EXPECT_NEAR(l, 0.1f, 1e-4f);
    EXPECT_NEAR(r, 0.5f, 1e-4f);
    cam->set_rotation(glm::angleAxis(glm::radians(180.0f), vec3(0, 1, 0)));  // turned round
    step();
    std::tie(l, r) = step();
    EXPECT_NEAR(l, 0.5f, 1e-4f);
    EXPECT_NEAR(r, 0.1f, 1e-4f);
}

TEST_F(Space, AMovingSourceRampsInsteadOfStepping) {
    mixer->set_listener(vec3(0), vec3(1, 0, 0));
    AudioSource* s = source("Speaker", {0, 0, 1});
    s->play();
    step();
    s->object().set_position({0, 0, 20});
    output->clear_captured();
    world.frame(0.1f);
    const auto& st = output->captured_stereo();
    ASSERT_EQ(st.size(), 200u);
    for (std::size_t i = 2; i < st.size(); i += 2)
        EXPECT_LT(std::fabs(st[i] - st[i - 2]), 0.01f) << i;
    EXPECT_NEAR(st[0], 0.5f, 0.01f);
}

TEST_F(Space, TheCapKeepsTheMusicAndTheLoudestAndTheRestWaitInTime) {
    mixer->set_listener(vec3(0), vec3(1, 0, 0));
    mixer->max_voices = 4;
    AudioSource* music = source("Music", vec3(0), false);
    music->group = AudioGroup::Music;
    music->volume = 0.01f;  // the quietest of all, yet always heard
    music->play();
    std::vector<AudioSource*> calls;
    for (int i = 0; i < 8; ++i) {
        calls.push_back(source("Call", {0, 0, 2.0f + 3.0f * float(i)}));  // nearest first
        calls.back()->play();
    }
    step();
    EXPECT_EQ(mixer->voice_count(), 9u);
    EXPECT_EQ(mixer->voices_heard(), 4u);
    ASSERT_EQ(mixer->heard().size(), 4u);
    EXPECT_EQ(mixer->heard()[0].group, AudioGroup::Music);
    // The three nearest calls are the ones heard.
    float quietest_heard = mixer->heard()[3].gain;
    for (int i = 3; i < 8; ++i) {
        float g = 0.5f * 2.0f / (2.0f + 3.0f * float(i));
        EXPECT_GE(quietest_heard * 0.5f, g * 0.5f);
    }
    // A waiting voice keeps its place in its clip, as a heard one does.
    EXPECT_DOUBLE_EQ(calls[7]->position(), calls[0]->position());
    // The nearest goes: the next one comes in, rising from silence.
    world.destroy(&calls[0]->object());
    step();
    EXPECT_EQ(mixer->voices_heard(), 4u);
}

TEST_F(Space, MusicStepsBackWhileASubtitleShowsAndComesBack) {
    AudioSource* music = source("Music", vec3(0), false);
    music->group = AudioGroup::Music;
    AudioSource* effect = source("Effect", vec3(0), false);
    music->play();
    step();
    EXPECT_FLOAT_EQ(mixer->duck_gain(), 1);
    // A line shows for a second: the music is down within a quarter second.
    for (int f = 0; f < 10; ++f) {
        mixer->duck_this_frame();
        step();
    }
    EXPECT_FLOAT_EQ(mixer->duck_gain(), AudioMixer::kDuckGain);
    auto [l, r] = step();  // the line has gone: this frame starts back up
    EXPECT_GT(l, 0.5f * AudioMixer::kDuckGain);
    for (int f = 0; f < 5; ++f) step();
    EXPECT_FLOAT_EQ(mixer->duck_gain(), 1);
    // Effects are never ducked.
    music->stop();
    effect->play();
    for (int f = 0; f < 5; ++f) {
        mixer->duck_this_frame();
        std::tie(l, r) = step();
    }
    EXPECT_FLOAT_EQ(l, 0.5f);
}

TEST_F(Space, APlacesMusicFadesInAndTakesOverFromTheOneBefore) {
    AudioSource* morning = source("Morning", vec3(0), false);
    AudioSource* ride = source("Ride", vec3(0), false);
    AudioSource* sting = source("Sting", vec3(0), false);
    for (AudioSource* s : {morning, ride, sting}) s->group = AudioGroup::Music;
    morning->fade = ride->fade = 1;
    sting->loop = false;
    sting->clip = flat(150);
    morning->play();
    auto [l, r] = step();
    EXPECT_NEAR(l, 0.05f, 1e-4f);  // a tenth of the way up
    for (int f = 0; f < 10; ++f) std::tie(l, r) = step();
    EXPECT_FLOAT_EQ(l, 0.5f);
    sting->play();  // a sting plays over the place's music, taking nothing
    EXPECT_TRUE(morning->is_playing());
    ride->play();
    EXPECT_TRUE(morning->is_fading_out());
    for (int f = 0; f < 12; ++f) step();
    EXPECT_FALSE(morning->is_fading_out());
    EXPECT_FALSE(morning->is_playing());
    EXPECT_TRUE(ride->is_playing());
    // Disabled with a fade, a source falls silent over it, then stops.
    ride->object().set_active(false);
    EXPECT_TRUE(ride->is_fading_out());
    std::tie(l, r) = step();
    EXPECT_NEAR(l, 0.45f, 1e-3f);  // the ramp ends a frame short of it
    for (int f = 0; f < 10; ++f) step();
    EXPECT_EQ(mixer->voice_count(), 0u);
}

TEST_F(Space, VolumesAndTheMuteReachEveryGroupAndEveryOneShot) {
    AudioSource* music = source("Music", vec3(0), false);
    music->group = AudioGroup::Music;
    AudioSource* effect = source("Effect", vec3(0), false);
    auto click = flat(150, 0.5f);  // 0.15 s: over by the next case
    struct Case {
        const char* what;
        float music_volume, effects_volume;
        bool muted;
        float music, effect, click;  // each alone
    };
    const Case cases[] = {
        {"all up", 1, 1, false, 0.5f, 0.5f, 0.5f},
        {"music half", 0.5f, 1, false, 0.25f, 0.5f, 0.5f},
        {"effects a fifth", 1, 0.2f, false, 0.5f, 0.1f, 0.1f},
        {"both off", 0, 0, false, 0, 0, 0},
        {"muted", 1, 1, true, 0, 0, 0},
        {"muted, volumes down", 0.3f, 0.3f, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mixer->set_group_volume(AudioGroup::Music, c.music_volume);
        mixer->set_group_volume(AudioGroup::Effects, c.effects_volume);
        mixer->set_muted(c.muted);
        auto alone = [&](auto start, auto end) {
            start();
            step();
            float v = step().first;
            end();
            step();
            return v;
        };
        EXPECT_NEAR(alone([&] { music->play(); }, [&] { music->stop(); }), c.music, 1e-5f);
        EXPECT_NEAR(alone([&] { effect->play(); }, [&] { effect->stop(); }), c.effect, 1e-5f);
        mixer->play_one_shot(click, AudioGroup::Effects, 1);
        EXPECT_NEAR(step().first, c.click, 1e-5f);
        mixer->play_one_shot(nullptr, AudioGroup::Effects, 1);  // nothing to play: nothing breaks
    }
}

TEST_F(Space, ALoudMomentIsTurnedDownAtOnceAndLetUpSlowly) {
    AudioSource* a = source("A", vec3(0), false);
    AudioSource* b = source("B", vec3(0), false);
    a->play();
    EXPECT_FLOAT_EQ(step().first, 0.5f);
    EXPECT_EQ(mixer->limited_frames(), 0u);
    b->clip = flat(150, 0.9f);  // 1.4 together, for 0.15 s
    b->loop = false;
    b->play();
    output->clear_captured();
    world.frame(0.1f);
    float peak = 0;
    for (float v : output->captured_stereo()) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, AudioMixer::kCeiling, 1e-5f);
    EXPECT_EQ(mixer->clipped_samples(), 0u);
    step();  // b ends halfway through
    // a alone again, coming back up over a few tenths of a second, never past itself
    float last = 0;
    for (int f = 0; f < 20; ++f) {
        float v = step().first;
        EXPECT_GE(v, last - 1e-6f);
        EXPECT_LE(v, 0.5f + 1e-6f);
        last = v;
    }
    EXPECT_NEAR(last, 0.5f, 0.01f);
    EXPECT_GT(mixer->limited_frames(), 100u);
}

}  // namespace
}  // namespace zd
