/*
 * Checks which links System::open_url lets through, how it hands them on, and how spawn_process
 * starts a program. The fixture replaces sys.spawn with a recorder, so an accepted link ends up as
 * an argument list in launched and as a url event in the world's trace, while a refused one leaves
 * a log line. The SpawnProcess tests call the real function and look for its effect in the file
 * system or in its error text.
 */
#include "engine/system/links.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/system/system.h"
#include "system_fixture.h"

namespace zd {
namespace {

using test::LogCapture;
using test::TempDir;

#ifdef __EMSCRIPTEN__
constexpr const char* kOpener = "window.open";  // a new tab
#else
constexpr const char* kOpener = "xdg-open";
#endif

class LinkTest : public ::testing::Test {
  protected:
    // headless is turned off because a headless System records links without launching them. The
    // recorder returns true, so open_url goes on as if the program had started.
    void SetUp() override {
        world.trace().set_capture(true);
        sys.headless = false;
        sys.spawn = [this](const std::vector<std::string>& argv, std::string*) {
            launched.push_back(argv);
            return true;
        };
    }
    // The order matters: sys is a reference to a service that lives in world, so world has to be
    // built first.
    World world;
    System& sys = world.add_service<System>(world);
    std::vector<std::vector<std::string>> launched;
};

TEST_F(LinkTest, OpensWebAndStoreLinks) {
    const char* ok[] = {
        "https://example.org/privacy",
        "http://example.org",
        "HTTPS://EXAMPLE.ORG/Games",
        "market://details?id=org.zooday.game",
        "amzn://apps/android?p=org.zooday.game",
    };
    for (const char* url : ok) {
        EXPECT_EQ(link_refusal(url), "") << url;
        EXPECT_TRUE(sys.open_url(url)) << url;
    }
    ASSERT_EQ(launched.size(), std::size(ok));
    EXPECT_EQ(launched[3],
              (std::vector<std::string>{kOpener, "market://details?id=org.zooday.game"}));
    EXPECT_EQ(world.trace().of_kind("url").size(), std::size(ok));
}

TEST_F(LinkTest, RefusesEverythingElseWithALogLine) {
    const char* refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.org/x",
        "intent://scan#Intent;end",
        "example.org",
        "-h",
        "--help https://example.org",
        "https:",
        "https://",
        "https:///etc/passwd",
        "market:details",
        "https://example.org/\nrm -rf ~",
        "https://example.org/\x1b[2J",
    };
    for (const char* url : refused) {
        // link_refusal and open_url both run under this capture, so a count of 1 also shows that
        // link_refusal does not write the line itself.
        LogCapture log;
        EXPECT_NE(link_refusal(url), "") << url;
        EXPECT_FALSE(sys.open_url(url)) << url;
        EXPECT_EQ(log.count("link not opened"), 1) << url;
    }
    EXPECT_EQ(link_refusal(std::string(10000, 'a').insert(0, "https://")), "the link is too long");
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(world.trace().of_kind("url").empty());
}

TEST_F(LinkTest, ShellCharactersStayInsideOneArgument) {
    const std::string url = "https://example.org/a?b=1;rm -rf ~&c=$(id)|`whoami`>out 'q' \"d\" *";
    EXPECT_TRUE(sys.open_url(url));
    ASSERT_EQ(launched.size(), 1u);
    // The list has exactly two entries, so the spaces, quotes and semicolons of the link have
    // neither split it nor been escaped.
    EXPECT_EQ(launched[0], (std::vector<std::string>{kOpener, url}));
    auto ev = world.trace().of_kind("url");
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0]["url"], url);
}

TEST_F(LinkTest, HeadlessRecordsTheLinkAndOpensNothing) {
    sys.headless = true;
    // A headless run still returns true, so the caller takes the same path as with a real launch
    // and only the trace shows the link.
    EXPECT_TRUE(sys.open_url("https://example.org/games"));
    EXPECT_TRUE(launched.empty());
    ASSERT_EQ(world.trace().of_kind("url").size(), 1u);
    EXPECT_EQ(world.trace().of_kind("url")[0]["url"], "https://example.org/games");
}

TEST_F(LinkTest, AFailedLaunchIsLoggedNotThrown) {
    sys.spawn = [](const std::vector<std::string>&, std::string* error) {
        *error = "cannot start xdg-open: No such file or directory";
        return false;
    };
    LogCapture log;
    EXPECT_FALSE(sys.open_url("https://example.org"));
    EXPECT_EQ(log.count("xdg-open"), 1);
}

#ifdef __EMSCRIPTEN__
// A page starts no programs; its one opener is a new tab, which node has not.
TEST(SpawnProcess, TheBrowserOpensOnlyTabsAndSaysWhenItCannot) {
    std::string error;
    EXPECT_FALSE(spawn_process({"touch", "/tmp/x"}, &error));
    EXPECT_NE(error.find("starts no programs"), std::string::npos) << error;
    EXPECT_FALSE(spawn_process({"window.open"}, &error));
    EXPECT_FALSE(spawn_process(open_link_argv("https://example.org"), &error));
    EXPECT_NE(error.find("no browser window"), std::string::npos) << error;
}
#else
TEST(SpawnProcess, PassesArgumentsWithoutAShell) {
    TempDir dir;
    // Through a shell this would make "a" and run "touch" on other names.
    std::filesystem::path odd = dir.path / "a;b $(echo c) `d` | e";
    std::string error;
    ASSERT_TRUE(spawn_process({"touch", odd.string()}, &error)) << error;
    // spawn_process does not wait for touch to finish, so the test polls for the file, up to 500
    // times 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(odd); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(odd));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "a"));

    EXPECT_FALSE(spawn_process({"zd-no-such-program-anywhere"}, &error));
    EXPECT_NE(error.find("zd-no-such-program-anywhere"), std::string::npos);
    EXPECT_FALSE(spawn_process({}, &error));
}

TEST(SpawnProcess, TheStartedProgramInheritsNoFileOfOurs) {
    TempDir dir;
    // Opened the careless way, without close-on-exec.
    int leaky = ::open((dir.path / "events.jsonl").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(leaky, 3);
    std::filesystem::path list = dir.path / "fds.txt", done = dir.path / "done";
    std::string error;
    // $$ is the shell's own process id, so the listing shows the descriptors the started program
    // holds. done is touched after ls has ended, so once it exists the list is complete; leaky
    // stays open until then.
    ASSERT_TRUE(spawn_process(
        {"sh", "-c", "ls /proc/$$/fd > '" + list.string() + "'; touch '" + done.string() + "'"},
        &error))
        << error;
    for (int i = 0; i < 500 && !std::filesystem::exists(done); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::close(leaky);
    std::ifstream in(list);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty list would let the loop below pass without comparing anything, so it counts as a
    // failure.
    ASSERT_FALSE(text.str().empty());
    std::istringstream fds(text.str());
    // (The shell's own descriptors for the redirection are its business.)
    for (int fd; fds >> fd;)
        EXPECT_NE(fd, leaky) << "our file reached the program:\n" << text.str();
}
#endif

}  // namespace
}  // namespace zd
