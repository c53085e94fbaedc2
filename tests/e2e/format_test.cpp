// zooday format: lists of numbers on one line, everything else as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/run.h"

namespace {

namespace fs = std::filesystem;

// Runs the format command through a shell and appends what it prints, errors included, to out,
// which is never cleared here. The exit code comes back; -1 means the pipe could not be opened,
// 128 that the process did not exit by itself. Since args reaches the shell unescaped, callers put
// paths in single quotes.
int run(const std::string& args, std::string& out) {
    std::FILE* f = popen((std::string("'") + ZOODAY_BIN + "' format " + args + " 2>&1").c_str(), "r");
    if (!f) return -1;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, f)) out += buf;
    int status = pclose(f);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Binary mode keeps line ends as they are, so the comparisons are byte for byte. A file that
// cannot be opened reads as an empty string.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Format, PutsListsOfNumbersOnOneLineAndLeavesTheRestAsItWas) {
    struct Case {
        const char* what;
        std::string in, want;
    } cases[] = {
        {"a position a number a line", "{\"p\": [\n  1,\n  -2.50,\n  3e-2\n ]}\n", "{\"p\": [1, -2.50, 3e-2]}\n"},
        {"already on one line", "{\"p\": [1, 2, 3]}\n", "{\"p\": [1, 2, 3]}\n"},
        {"a list holding a string", "{\"m\": [\n 1,\n \"a\"\n]}\n", "{\"m\": [\n 1,\n \"a\"\n]}\n"},
        {"brackets inside a string", "{\"t\": \"[\\n1,\\n2\\n]\", \"q\": \"\\\"[\"}\n",
         "{\"t\": \"[\\n1,\\n2\\n]\", \"q\": \"\\\"[\"}\n"},
        {"lists of lists: the inner ones", "[\n [\n  1,\n  2\n ],\n [\n  3\n ]\n]\n", "[\n [1, 2],\n [3]\n]\n"},
        {"an empty list", "{\"a\": [\n]}\n", "{\"a\": [\n]}\n"},
        {"objects in a list", "[\n {\"a\": 1},\n 2\n]\n", "[\n {\"a\": 1},\n 2\n]\n"},
    };
    const fs::path dir = e2e::fresh_data_dir();
    int n = 0;
    for (const Case& c : cases) {
        // A file of its own for each case, so no case sees the text another one left.
        const fs::path f = dir / ("case" + std::to_string(n++) + ".json");
        std::ofstream(f, std::ios::binary) << c.in;
        std::string out;
        EXPECT_EQ(run("'" + f.string() + "'", out), 0) << c.what << ": " << out;
        EXPECT_EQ(read(f), c.want) << c.what;
        // Formatting a formatted file changes nothing.
        std::string again;
        // With --check an exit code of 0 means nothing would change, which holds only if the first
        // pass left its own output settled.
        EXPECT_EQ(run("--check '" + f.string() + "'", again), 0) << c.what << ": " << again;
    }
}

TEST(Format, CheckListsWhatWouldChangeAndWritesNothing) {
    const fs::path dir = fs::path(e2e::fresh_data_dir()) / "content";
    fs::create_directories(dir / "sub");
    const std::string loose = "{\"size\": [\n  2,\n  1\n]}\n";
    std::ofstream(dir / "sub" / "pen.json", std::ios::binary) << loose;
    std::ofstream(dir / "tidy.json", std::ios::binary) << "{\"size\": [2, 1]}\n";
    // This list would be joined if the file were a .json one, so its staying split shows that the
    // folder walk goes by extension.
    std::ofstream(dir / "notes.txt", std::ios::binary) << "[\n1\n]\n";
    std::string out;
    // One loose file below the folder is enough for exit code 1; it lies in a subfolder, so the
    // walk has to be recursive.
    EXPECT_EQ(run("--check '" + dir.string() + "'", out), 1);
    EXPECT_NE(out.find("pen.json: not formatted"), std::string::npos) << out;
    EXPECT_EQ(out.find("tidy.json"), std::string::npos) << out;
    // Read before the formatting run below, while the loose text must still be on disk.
    EXPECT_EQ(read(dir / "sub" / "pen.json"), loose);

    std::string fixed;
    EXPECT_EQ(run("'" + dir.string() + "'", fixed), 0) << fixed;
    EXPECT_EQ(read(dir / "sub" / "pen.json"), "{\"size\": [2, 1]}\n");
    EXPECT_EQ(read(dir / "notes.txt"), "[\n1\n]\n") << "only .json files are content";
}

}  // namespace
