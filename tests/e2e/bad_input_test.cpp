// What a new user's machine may hold instead of the files the game expects,
// scripts that ask for too much, and stopping the game with a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e/run.h"

// Runs the game binary as a separate process and judges it from outside, by its exit code, error
// text, event stream and the files it leaves in its data directory. Scripts go through run_script;
// where the command line itself is under test, zooday builds it for a shell and gets back the exit
// code with the merged output. The signal test spawns the binary directly, because it needs the
// game's own pid, and hands it this environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using e2e::run_script;

// Counts lines, not occurrences: a line holding the part twice adds one, since the comparison
// yields 0 or 1 before it is added.
int count_lines_with(const std::string& text, const std::string& part) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
    return n;
}

// zooday with these arguments, standard error and output together.
std::pair<int, std::string> zooday(const std::string& args) {
    // The arguments reach the shell as they are, so callers put single quotes round their paths.
    // DISPLAY is emptied for this one command, and input from /dev/null ends at once instead of
    // waiting on the terminal.
    std::string cmd = std::string("DISPLAY= '") + ZOODAY_BIN + "' " + args + " 2>&1 </dev/null";
    std::FILE* f = popen(cmd.c_str(), "r");
    if (!f) return {-1, "popen failed"};
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) out += buf;
    // pclose gives a wait status, not an exit code; a game killed by a signal comes back as -1.
    int status = pclose(f);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(BadInput, AnAdConfigurationThatIsNoFileStartsTheGameWithOneLine) {
    // Opening a fifo for reading normally blocks until a writer comes, so this kind would also
    // show up a game that hangs at the start.
    for (const char* kind : {"folder", "fifo"}) {
        SCOPED_TRACE(kind);
        std::string dir = e2e::fresh_data_dir();
        fs::path conf = fs::path(dir) / "adnet.json";
        if (std::string(kind) == "folder")
            fs::create_directory(conf);
        else
            ASSERT_EQ(::mkfifo(conf.c_str(), 0600), 0);
        // No option names the file here; the game has to find it in its data directory by itself.
        auto r = run_script("wait 0.5\nquit\n", {"--test-scene"}, dir);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(count_lines_with(r.err, "adnet.json"), 1) << r.err;
        // And named on the command line: the same.
        auto [code, out] = zooday("--headless --test-scene --max-time 0.5 --data-dir '" +
                                  e2e::fresh_data_dir() + "' --ads '" + conf.string() + "'");
        EXPECT_EQ(code, 0) << out;
        EXPECT_EQ(count_lines_with(out, "adnet.json"), 1) << out;
    }
}

TEST(BadInput, ScriptLimitsRefuseTheNamedLineBeforeAnythingRuns) {
    struct Case {
        std::string script;
        const char* message;
    } cases[] = {
        {"store Level 2\nwait 1e300\n", "script line 2: not a number of seconds from 0 to 3600"},
        {"store Level 2\nwait 3600.5\n", "script line 2: not a number of seconds"},
        {"store Level 2\nframes 99999999999\n",
         "script line 2: not a number of frames from 0 to 1000000"},
        {"store Level 2\n\ndt 0.016x99999999999\n", "script line 3: not a frame delta"},
        {"store Level 2\ndt 0.016 11\n", "script line 2: not a frame delta"},
        {"store Level 2\ntype " + std::string(300 << 10, 'a') + "\n",
         "script line 2: the line is 300 KB"},
        {"store Level 2\npress /a\x01\x1b[2Jb\n", "no object at /a\\x01\\x1B[2Jb"},
    };
    for (const Case& c : cases) {
        auto r = run_script(c.script, {"--test-scene"});
        EXPECT_EQ(r.exit_code, 3) << c.message << ": " << r.err.substr(0, 300);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 300);
        // The last case puts an escape byte in the object path, which must come out spelled as
        // \x1B.
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "raw control bytes on the terminal";
    }
    // Refused at parse time: the store line before the bad one never ran.
    for (std::size_t i = 0; i + 1 < std::size(cases); ++i) {
        auto r = run_script(cases[i].script, {"--test-scene"});
        EXPECT_TRUE(r.of("store").empty()) << cases[i].message;
    }
}

TEST(BadInput, AScriptThatIsNoFileOrTooBigIsRefusedWithExit2) {
    std::string dir = e2e::fresh_data_dir();
    fs::create_directory(fs::path(dir) / "script-folder");
    {
        // The inner scope closes the stream, so the whole file is on disk before the game opens
        // it.
        std::ofstream big(fs::path(dir) / "big.zds");
        for (int i = 0; i < 2000000; ++i) big << "frames 1\n";  // 18 MB
    }
    for (const char* name : {"script-folder", "big.zds"}) {
        auto [code, out] = zooday("--headless --test-scene --data-dir '" + e2e::fresh_data_dir() +
                                  "' --script '" + (fs::path(dir) / name).string() + "'");
        EXPECT_EQ(code, 2) << name << ": " << out;
        EXPECT_NE(out.find(name), std::string::npos) << out;
    }
}

TEST(BadInput, MaxTimeEndsARunWhoseFramesLeaveTheTimeStanding) {
    // Two million frames that move no clock: the run must end after a
    // thousand frames a second of --max-time, long before the store line.
    auto r =
        run_script("dt 0x999999 0x999999\nstore done 1\n", {"--test-scene", "--max-time", "1"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.stored("done").is_null());
    // Time that moves ends it as before.
    auto moving = run_script("dt 0.5x10\nstore done 1\n", {"--test-scene", "--max-time", "2"});
    // Ten frames of 0.5 s make 5 s, well past the limit of 2.
    EXPECT_EQ(moving.exit_code, 0) << moving.err;
    EXPECT_TRUE(moving.stored("done").is_null());
}

// SIGTERM and SIGINT end the game as a closed window does: the store closed
// (its journal folded into the one file), the event stream whole.
TEST(BadInput, StopSignalsEndTheGameCleanly) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        fs::path dir = e2e::fresh_data_dir();
        { std::ofstream(dir / "s.zds") << "store Level 7\nwait 60\n"; }
        std::string events = (dir / "events.jsonl").string();
        std::vector<std::string> args = {
            ZOODAY_BIN,   "--headless", "--realtime", "--test-scene",
            "--data-dir", dir.string(), "--script",   (dir / "s.zds").string(),
            "--events",   events};
        std::vector<char*> argv;
        // The pointers lead into the strings of args, which must stay unchanged until the spawn;
        // the list has to end in a null.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, ZOODAY_BIN, nullptr, nullptr, argv.data(), environ), 0);
        // Until the write has been told.
        bool stored = false;
        // Polls for at most 300 x 50 ms, about 15 s, well inside the script's 60 s wait, so the
        // game is still running when the signal comes.
        for (int i = 0; i < 300 && !stored; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream in(events);
            std::stringstream s;
            s << in.rdbuf();
            stored = s.str().find("\"ev\":\"store\"") != std::string::npos;
        }
        ASSERT_TRUE(stored);
        // Without this check the journal's absence after the stop would prove nothing.
        ASSERT_TRUE(fs::exists(dir / "settings.db-wal")) << "an open store keeps a journal";
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A signal left to its default action would kill the process, and WIFEXITED would be
        // false.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_FALSE(fs::exists(dir / "settings.db-wal")) << "closed as at a window's close";
        std::ifstream in(events);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(text.empty());
        // getline hides a missing final newline, so the end of the stream is checked apart from
        // its lines.
        EXPECT_EQ(text.back(), '\n');
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(nlohmann::json::accept(line)) << "a cut line: " << line;
        // The same data directory must still serve a new run after the stop.
        auto next = run_script("quit\n", {"--test-scene"}, dir.string());
        EXPECT_EQ(next.exit_code, 0) << next.err;
    }
}

}  // namespace
