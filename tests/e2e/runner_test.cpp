// The headless runner itself: command line, script language, exit codes, and
// the event stream, against the small built-in test scene.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "e2e/run.h"

using e2e::run_script;

// The script counts game time, not wall time, so the numbers of blinks and ticks are exact; only
// the frame a blink falls on has some leeway.
TEST(Runner, ScriptDrivesTheTestSceneAndTheStreamHasTheClock) {
    auto r = run_script("wait 2.5\nquit\n", {"--test-scene"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto blinks = r.where("active", "path", "/TestScene/Beacon/Light");
    // Blink every 0.5 s from the first frame; 2.5 s of frames end just before the sixth.
    ASSERT_EQ(blinks.size(), 5u);
    for (std::size_t i = 0; i < blinks.size(); ++i) {
        // Blink i may come from its due time up to two frames later: for i = 2 that is 1.0 to
        // about 1.033 s. The 1e-6 absorbs rounding.
        EXPECT_NEAR(blinks[i]["gt"].get<double>(), 0.5 * static_cast<double>(i) + 1.0 / 60, 1.0 / 60 + 1e-6);
        // The light starts lit, so the first event switches it off and the odd ones switch it on
        // again.
        EXPECT_EQ(blinks[i]["on"].get<bool>(), i % 2 == 1);
        EXPECT_TRUE(blinks[i].contains("frame") && blinks[i].contains("t"));
    }
    EXPECT_EQ(r.where("trace", "what", "TestBeacon.Tick").size(), 2u);
}

// A run that ends normally gives 0, with or without a final quit; a command line that is refused
// gives 2, and a script line that fails gives 3. The seed 18446744073709551616 is 2 to the 64th,
// one more than an unsigned 64-bit number holds. Removing script.zds works because run_script puts
// the script in the data folder under that name.
TEST(Runner, ExitCodes) {
    struct Case {
        const char* script;
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {"quit\n", {"--test-scene"}, 0, ""},
        {"# only a comment\n", {"--test-scene"}, 0, ""},
        {"press /TestScene/Missing\n", {"--test-scene"}, 3, "script line 1"},
        {"wait 0.1\npress #NoSuchClass\n", {"--test-scene"}, 3, "script line 2"},
        {"jump high\n", {"--test-scene"}, 3, "unknown command"},
        {"wait\n", {"--test-scene"}, 3, "script line 1"},
        {"wait nan\n", {"--test-scene"}, 3, "script line 1"},
        {"wait 0.1\naxis Horizontal inf\n", {"--test-scene"}, 3, "script line 2"},
        // A comment after a #Class selector leaves the selector alone.
        {"press #NoSuchClass # the beacon\n", {"--test-scene"}, 3, "no active object carries NoSuchClass"},
        // remove takes a file of the data folder that is there, and nothing outside it.
        {"remove no-such.png\n", {"--test-scene"}, 3, "no file \"no-such.png\" in the data folder"},
        {"remove ../settings.db\n", {"--test-scene"}, 3, "plain name"},
        {"remove script.zds\nquit\n", {"--test-scene"}, 0, ""},
        // clock takes a real date and time, written out in full.
        {"clock 2024-03-05 14:07:09\nquit\n", {"--test-scene"}, 0, ""},
        {"clock 2024-02-30 10:00:00\n", {"--test-scene"}, 3, "clock takes a date and time as YYYY-MM-DD HH:MM:SS"},
        {"clock 2024-3-5 14:07:09\n", {"--test-scene"}, 3, "clock takes a date and time"},
        {"clock 2024-03-05\n", {"--test-scene"}, 3, "script line 1"},
        {"quit\n", {"--fps", "0"}, 2, ""},
        {"quit\n", {"--no-such-flag"}, 2, ""},
        {"quit\n", {"--test-scene", "--max-time", "nan"}, 2, "nan"},
        {"quit\n", {"--test-scene", "--max-time", "1s"}, 2, "1s"},
        {"quit\n", {"--test-scene", "--seed", "-1"}, 2, "-1"},
        {"quit\n", {"--test-scene", "--seed", "18446744073709551616"}, 2, "18446744073709551616"},
        {"quit\n", {"--test-scene", "--screenshot-at", "nan", "a.png"}, 2, "nan"},
        // Headless runs draw nothing, so a screenshot asked of one is refused at start.
        {"quit\n", {"--test-scene", "--screenshot-at", "1", "a.png"}, 2, "a.png"},
        {"quit\n", {"--test-scene", "--watch", "TestScene/Beacon#position"}, 2, "TestScene/Beacon#position"},
        {"quit\n", {"--test-scene", "--watch", "/TestScene/Beacon#TestBeacon"}, 2, "/PATH#Class.field"},
    };
    for (auto& c : cases) {
        // No folder is passed, so each case starts in a fresh one and cannot see what an earlier
        // case stored or removed.
        auto r = run_script(c.script, c.args);
        EXPECT_EQ(r.exit_code, c.code) << c.script << r.err;
        // An empty message is found in any text, so those cases check the exit code alone.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " stderr: " << r.err;
    }
}

// A watched field is an event when it first shows and each time it changes;
// a field the object lacks is said once on standard error, the run goes on.
TEST(Runner, WatchedValuesGoIntoTheStream) {
    // Two of the four watches resolve; the third names a missing field and the fourth a missing
    // object. Neither may change the exit code.
    auto r = run_script("wait 2.5\nquit\n", {"--test-scene", "--watch", "/TestScene/Beacon#TestBeacon.ticks", "--watch",
                                              "/TestScene/Beacon#position", "--watch", "/TestScene/Beacon#TestBeacon.nope",
                                              "--watch", "/TestScene/Nobody#position"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<int> ticks;
    for (auto& e : r.where("watch", "field", "TestBeacon.ticks")) ticks.push_back(e["value"].get<int>());
    // The starting 0 is an event too, followed by one for each of the two ticks that 2.5 s of game
    // time hold.
    EXPECT_EQ(ticks, (std::vector<int>{0, 1, 2}));
    auto places = r.where("watch", "field", "position");
    ASSERT_EQ(places.size(), 1u) << "the beacon stands still";
    EXPECT_EQ(places[0]["path"], "/TestScene/Beacon");
    EXPECT_EQ(places[0]["value"], nlohmann::json::array({0.0, 0.0, 0.0}));
    std::size_t said = r.err.find("TestBeacon has no field nope");
    EXPECT_NE(said, std::string::npos) << r.err;
    // The sentence found above is 28 characters long, so a search from 30 past its start skips its
    // own "nope" and meets only a repeat.
    EXPECT_EQ(r.err.find("nope", said + 30), std::string::npos) << "said once";
}

// run_script always adds --headless and a script it has just written, so this test builds its own
// shell command to cover the windowed mode and a path that does not exist.
TEST(Runner, AScriptThatCannotBeReadIsRefusedAtStart) {
    for (const char* mode : {"--headless", "--width=640"}) {
        // DISPLAY is emptied for this command, so the windowed mode has no X display to open. 2>&1
        // sends the error text into the pipe that is read below.
        std::string cmd = std::string("DISPLAY= '") + ZOODAY_BIN + "' " + mode + " --test-scene --data-dir '" +
                          e2e::fresh_data_dir() + "' --script /no/such/script 2>&1";
        std::FILE* f = popen(cmd.c_str(), "r");
        ASSERT_NE(f, nullptr);
        std::string out;
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        // pclose waits for the command and returns a wait status, not an exit code, hence the
        // WIFEXITED and WEXITSTATUS below.
        int status = pclose(f);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << mode << ": " << out;
        EXPECT_NE(out.find("/no/such/script"), std::string::npos) << out;
    }
}

// The two runs use different data folders, so equal streams also mean that no event carries a
// folder name or a wall-clock time.
TEST(Runner, SameSeedSameStream) {
    auto a = run_script("wait 1.2\nkey Space\nframes 5\n", {"--test-scene", "--seed", "7"});
    auto b = run_script("wait 1.2\nkey Space\nframes 5\n", {"--test-scene", "--seed", "7"});
    ASSERT_EQ(a.exit_code, 0) << a.err;
    EXPECT_EQ(a.events, b.events);
}

TEST(Runner, MaxTimeStopsARunWithoutScript) {
    // run_script still passes --script here, with an empty file.
    auto r = run_script("", {"--test-scene", "--max-time", "1"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST(Runner, ASecondGameOnTheSameDataFolderIsRefused) {
    std::string dir = e2e::fresh_data_dir();
    e2e::Run first;
    // --realtime makes the wait last two seconds on the wall clock, so this run still holds the
    // folder when the second one starts.
    std::thread holder([&] { first = run_script("wait 2\n", {"--test-scene", "--realtime"}, dir); });
    // The pause lets the first run take the folder and read script.zds, which the second call
    // rewrites under the same name.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    auto second = run_script("quit\n", {"--test-scene"}, dir);
    // The thread writes to first, so it must be joined before first is read.
    holder.join();
    EXPECT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_FALSE(second.err.empty());
}

// Both values come back as numbers, not text, and the settings.db check runs after the process has
// ended, so it sees what the run left on disk.
TEST(Runner, StoreWritesAreEventsAndOutliveTheRun) {
    std::string dir = e2e::fresh_data_dir();
    auto a = run_script("store Level 3\nstore side 0.25\nquit\n", {"--test-scene"}, dir);
    ASSERT_EQ(a.exit_code, 0) << a.err;
    EXPECT_EQ(a.stored("Level"), 3);
    EXPECT_EQ(a.stored("side"), 0.25);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "settings.db"));
}
