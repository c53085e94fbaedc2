// Scripted presses act only on what a player can see; "press!" presses blind.
#include <gtest/gtest.h>

#include <string>

#include "e2e/run.h"

namespace {

std::string sight_content() {
    return std::string(E2E_SCRIPTS) + "/press_sight_content";
}

TEST(PressSight, RefusesAButtonUnderAnImageDrawnAboveItAndNamesTheImage) {
    // Under_Sheet lies under an opaque sheet that lets the pointer through;
    // Under_Fade under a 90% fade that clears between 0.5 s and 1 s.
    struct Case {
        const char* script;
        int exit_code;
        const char* message;  // in stderr; "" for none
        const char* called;   // the operation the press reaches; "" for none
    };
    const Case cases[] = {
        {"press /Canvas/Under_Sheet", 3, "/Canvas/Under_Sheet is covered by /Canvas/Sheet", ""},
        {"down /Canvas/Under_Sheet", 3, "/Canvas/Under_Sheet is covered by /Canvas/Sheet", ""},
        {"press! /Canvas/Under_Sheet", 0, "", "AudioSource.Play"},
        {"wait 0.2\npress /Canvas/Under_Fade", 3, "/Canvas/Under_Fade is covered by /Canvas/Fade", ""},
        {"wait 1.5\npress /Canvas/Under_Fade", 0, "", "AudioSource.Pause"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto r = e2e::run_script(std::string(c.script) + "\nframes 3\nquit\n", {"--content-dir", sight_content()});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        if (*c.message) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
        for (const char* op : {"AudioSource.Play", "AudioSource.Pause"})
            EXPECT_EQ(r.where("trace", "what", op).size(), std::string(op) == c.called ? 1u : 0u) << op;
    }
}

}  // namespace
