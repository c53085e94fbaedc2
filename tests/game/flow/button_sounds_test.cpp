// Every press answered: the menu's buttons and the grown-ups' settings give
// their click (the rating dialog's, in the menu's e2e test) in the frame the finger goes down,
// heard in that frame's mix, at the effects volume, silent under the mute.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/run/session.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace zd::game {
namespace {

class ButtonSoundsTest : public ::testing::Test {
  protected:
    ButtonSoundsTest() {
        static int run = 0;
        app::Options o;
        o.headless = true;
        o.scene = "Main_Menu";
        o.data_dir = (std::filesystem::path(::testing::TempDir()) /
                      ("zd_clicks_" + std::to_string(::getpid()) + "_" + std::to_string(run++)))
                         .string();
        session = std::make_unique<app::Session>(o);
        started = session->start();
        if (!started) return;
        mixer = world().service<AudioMixer>();
        auto out = std::make_unique<NullAudioOutput>(22050);
        out->set_capture(true);
        output = out.get();
        mixer->set_output(std::move(out));
        world().trace().set_capture(true);
    }
    World& world() { return session->world(); }
    // Presses the control and steps the frame its finger goes down; the
    // loudest sample of that frame's mix.
    float press_and_listen(const char* path) {
        Object* o = world().find(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) return -1;
        EXPECT_EQ(session->press(*o), "") << path;
        output->clear_captured();
        world().trace().clear_captured();
        world().frame(1.0f / 60);
        float loudest = 0;
        for (float v : output->captured_stereo()) loudest = std::max(loudest, std::fabs(v));
        world().frame(1.0f / 60);                               // the finger comes up
        for (int i = 0; i < 30; ++i) world().frame(1.0f / 60);  // the click dies away
        return loudest;
    }
    bool clicked_in_last_down(const char* path) {
        for (auto& e : world().trace().of_kind("sound"))
            if (e["path"] == path && e["clip"] == "sounds/ui/click") return true;
        return false;
    }

    std::unique_ptr<app::Session> session;
    bool started = false;
    AudioMixer* mixer = nullptr;
    NullAudioOutput* output = nullptr;
};

TEST_F(ButtonSoundsTest, EveryPressIsHeardInItsFrameAtTheEffectsVolume) {
    ASSERT_TRUE(started) << session->error();
    for (int i = 0; i < 10; ++i) world().frame(1.0f / 60);
    // The menu's music alone, to hear what a click adds to it.
    output->clear_captured();
    world().frame(1.0f / 60);
    struct Step {
        const char* control;
        float effects;  // the effects volume during the press
        bool muted;
        bool heard;
    } steps[] = {
        {"/Canvas/MainPanel/RateUs", 1, false, true},
        {"/Canvas/MainPanel/Gear", 1, false, true},
        {"/Canvas/GrownUps/Panel/Card/Close", 0, false, false},
        {"/Canvas/MainPanel/Sound", 1, false, true},  // mutes after its own click has started
        {"/Canvas/MainPanel/Sound", 1, true, false},  // unmutes: the mute held its click
    };
    mixer->set_group_volume(AudioGroup::Music, 0);  // only the click is heard
    for (const Step& s : steps) {
        SCOPED_TRACE(s.control);
        mixer->set_group_volume(AudioGroup::Effects, s.effects);
        EXPECT_EQ(mixer->muted(), s.muted);
        float loudest = press_and_listen(s.control);
        EXPECT_TRUE(clicked_in_last_down(s.control));  // told, heard or not
        if (s.heard)
            EXPECT_GT(loudest, 0.05f);
        else
            EXPECT_LT(loudest, 1e-4f);
    }
}

}  // namespace
}  // namespace zd::game
