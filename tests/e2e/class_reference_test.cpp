// docs/classes.md is what content authors read for the names a scene may use:
// it must list exactly what the registry holds.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string run(const std::string& cmd, int& exit_code) {
    std::string out;
    std::FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, f)) out += buf;
    int status = pclose(f);
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return out;
}

// The first line where the two texts part, for a message a reader can act on.
std::string first_difference(const std::string& want, const std::string& have) {
    std::istringstream a(want), b(have);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
        if (!ga && !gb) return "";
        if (!ga || !gb || la != lb)
            return "line " + std::to_string(line) + ": registry says \"" + (ga ? la : "<end>") + "\", the page says \"" +
                   (gb ? lb : "<end>") + "\"";
    }
}

TEST(ClassReference, TheCheckedInPageListsEveryRegisteredClassAndField) {
    int code = -1;
    const std::string generated = run(std::string("'") + ZOODAY_BIN + "' validate --list-classes", code);
    ASSERT_EQ(code, 0) << generated;
    ASSERT_NE(generated.find("## Level_Manager\n"), std::string::npos) << "the game's classes are not registered";
    std::ifstream in(DOCS_DIR "/classes.md", std::ios::binary);
    ASSERT_TRUE(in) << "docs/classes.md is missing: run make classes";
    std::ostringstream page;
    page << in.rdbuf();
    EXPECT_TRUE(generated == page.str()) << "docs/classes.md is out of date (run make classes): "
                                         << first_difference(generated, page.str());
}

}  // namespace
