#pragma once
// The gameplay scene in memory as the game opens it, with a chapter stored
// as reached and the girl chosen, stepped in frames of 1/60 s: for tests that
// look at the shipped content while it plays (the city's streets and
// crowds, the people of the story).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/run/session.h"

namespace zd::test {

inline constexpr float kGameplayFrame = 1.0f / 60;

inline std::unique_ptr<app::Session> open_gameplay(const std::string& name, int chapter) {
    app::Options o;
    o.headless = true;
    o.scene = "Main_Gameplay";
    o.data_dir = (std::filesystem::path(::testing::TempDir()) /
                  ("zd_" + name + "_" + std::to_string(::getpid())))
                     .string();
    auto session = std::make_unique<app::Session>(o);
    if (!session->start()) {
        ADD_FAILURE() << session->error();
        return nullptr;
    }
    session->store("Level", std::to_string(chapter));
    session->store("Player", "1");
    return session;
}

inline void play_frame(app::Session& s) {
    s.world().frame(kGameplayFrame);
    s.after_frame();
}

}  // namespace zd::test
