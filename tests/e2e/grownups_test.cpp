// The grown-ups' corner in the real game: the parental gate in front of the
// menu's links when the build turns it on, and the menu as before when not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run.h"

namespace {

namespace fs = std::filesystem;
using e2e::run_script;
using nlohmann::json;

// The game's real content folder, reached by climbing three levels from the scripts folder. The
// tests only read from it; anything they change goes into a copy made by content_with.
const fs::path kContent = fs::path(E2E_SCRIPTS) / ".." / ".." / ".." / "content";

// The game's content with the build settings changed: every folder is the
// real one but settings/, whose build.json gets the given keys.
std::string content_with(const json& build_keys) {
    // Each call makes a new folder, so two sets of build settings can never overwrite each other.
    fs::path dir = fs::path(e2e::fresh_data_dir()) / "content";
    fs::create_directories(dir / "settings");
    // settings/ must stay a real folder: through a link, the write below would change the game's
    // own build.json. The link targets are made absolute because a relative one would be looked up
    // from the new folder. Other files in the real settings/ do not come along.
    for (auto& entry : fs::directory_iterator(kContent))
        if (entry.path().filename() != "settings")
            fs::create_symlink(fs::canonical(entry.path()), dir / entry.path().filename());
    json build;
    // A missing or broken build.json throws here, which fails the test before the game starts. The
    // update replaces only the given top-level keys and keeps the rest.
    std::ifstream(kContent / "settings" / "build.json") >> build;
    build.update(build_keys);
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before a run can read it.
    std::ofstream(dir / "settings" / "build.json") << build.dump(2);
    return dir.string();
}

std::vector<std::string> gated_args() {
    // Built on the first call and then shared by every gated run of this process, so no test may
    // change what is in it.
    static const std::string dir = content_with({{"parentalGate", true}});
    return {"--content-dir", dir};
}

// The waits add up to 8.2 s. The rating prompt has to be answered on the way, because it would
// cover the menu's buttons.
const std::string kToMenu = "wait 3\npress /RatingDialog/Modal/Panel/Later\nwait 5.2\n";
// Ends in a slash so that a key's name can be put straight behind it.
const std::string kPad = "/ParentalGate/Modal/Panel/Pad/";
const std::string kQuestion = "/ParentalGate/Modal/Panel/Question";

struct Link {
    const char* press;  // the menu button
    const char* url;
    const char* facade;  // the facade's operation that opens it
};
// Both the test without the gate and the one with it go through this table, so a link added here
// is checked both ways.
const Link kLinks[] = {
    {"@Main_Menu.RateUs_Button", "https://play.google.com/store/apps/details?id=org.zooday.game",
     "Ads.Show_Rating"},
    {"@Main_Menu.MoreGames_Button", "https://play.google.com/store/apps/dev?id=7413520968231175",
     "Ads.More_Games"},
    {"/Canvas/MainPanel/Privacy", "https://zooday.example.org/privacy-policy.html",
     "Ads.ShowPrivacyDocument"},
};

// The sum a question asks for: "What is seven plus five?" gives 12.
int answer_of(const std::string& question) {
    // Number words outside two to twelve are passed over, and the count of terms below then shows
    // that the question was not understood.
    static const std::map<std::string, int> words = {
        {"two", 2},   {"three", 3}, {"four", 4}, {"five", 5},    {"six", 6},    {"seven", 7},
        {"eight", 8}, {"nine", 9},  {"ten", 10}, {"eleven", 11}, {"twelve", 12}};
    std::istringstream in(question);
    std::string w;
    int sum = 0, terms = 0;
    while (in >> w) {
        // The last word carries the question mark: "five?" has to become "five" before it is
        // looked up.
        if (!w.empty() && w.back() == '?') w.pop_back();
        if (auto it = words.find(w); it != words.end()) {
            sum += it->second;
            ++terms;
        }
    }
    // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns nothing.
    // After a failure the caller goes on with a partial sum.
    EXPECT_EQ(terms, 2) << "two numbers in words: " << question;
    return sum;
}

// One press for each decimal digit, the highest first: 12 presses Key1 and then Key2. n must not
// be negative, as there would be a press for the minus sign.
std::string type_number(int n) {
    std::string s;
    for (char c : std::to_string(n)) s += "press " + kPad + "Key" + c + "\n";
    return s;
}

std::vector<std::string> urls(const e2e::Run& r) {
    std::vector<std::string> out;
    for (auto& u : r.of("url")) out.push_back(u["url"]);
    return out;
}

// In the order asked, so the size is the number of questions so far and index 1 is the one after
// the first wrong answer.
std::vector<std::string> questions(const e2e::Run& r) {
    std::vector<std::string> out;
    for (auto& t : r.where("text", "path", kQuestion)) out.push_back(t["text"]);
    return out;
}

// The question the gate asks first after `press` (the runs are seeded, so a
// second run with the same start meets the same question).
std::string first_question(const std::string& press, const std::vector<std::string>& args) {
    e2e::Run r = run_script(kToMenu + "press " + press + "\nframes 2\nquit\n", args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    auto q = questions(r);
    // An empty string stands for no question at all; the caller checks for it before working out
    // an answer.
    return q.empty() ? std::string() : q.front();
}

TEST(GateInMenu, OffTheMenuOpensEveryLinkAtOnce) {
    for (const Link& l : kLinks) {
        SCOPED_TRACE(l.press);
        e2e::Run r = run_script(kToMenu + "press " + l.press + "\nframes 2\nquit\n");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        auto opened = r.of("url");
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0]["url"], l.url);
        // The same frame as the facade's call: nothing, not even one frame of a gate, lies between
        // the press and the page.
        EXPECT_EQ(opened[0]["frame"], r.first("trace", "what", l.facade)["frame"]);
        EXPECT_TRUE(r.where("active", "path", "/ParentalGate/Modal").empty());
    }
}

TEST(GateInMenu, OnEveryLinkOpensAfterTheRightAnswerOnly) {
    for (const Link& l : kLinks) {
        SCOPED_TRACE(l.press);
        // It takes two runs: this one only learns the question, the next one answers it.
        std::string q = first_question(l.press, gated_args());
        ASSERT_FALSE(q.empty());
        // Has to match the start of first_question step for step, or the second run might be asked
        // something else.
        const std::string open = kToMenu + "press " + l.press + "\nframes 2\n";
        e2e::Run r = run_script(
            open + type_number(answer_of(q)) + "frames 2\npress " + kPad + "Done\nframes 2\nquit\n",
            gated_args());
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(urls(r), std::vector<std::string>{l.url});
        auto shown = r.where("active", "path", "/ParentalGate/Modal");
        // Exactly one opening and one closing, which also makes index 1 below valid.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1]["on"], false);
        // Typing the answer opens nothing yet: only the press of Done does.
        EXPECT_EQ(r.of("url")[0]["frame"], shown[1]["frame"]);
        // The two frames the script waits between the last digit and Done make this gap. An answer
        // accepted while typing would close the gate too early for it.
        EXPECT_GT(shown[1]["frame"].get<long>(),
                  r.where("text", "path", std::string("/ParentalGate/Modal/Panel/Entry/Digits"))
                          .front()["frame"]
                          .get<long>() +
                      1);
    }
}

// Zero is wrong for any question answer_of can read, as the smallest sum of two of its words is 2
// + 2 = 4.
TEST(GateInMenu, AWrongAnswerBringsANewQuestionAndItsAnswerPasses) {
    const std::string open = kToMenu + "press @Main_Menu.MoreGames_Button\nframes 2\n" +
                             type_number(0) + "press " + kPad + "Done\nframes 2\n";
    e2e::Run wrong = run_script(open + "quit\n", gated_args());
    ASSERT_EQ(wrong.exit_code, 0) << wrong.err;
    EXPECT_TRUE(urls(wrong).empty());
    ASSERT_EQ(questions(wrong).size(), 2u);
    EXPECT_EQ(wrong.where("text", "path", "/ParentalGate/Modal/Panel/Feedback").back()["text"],
              "Not quite. Try this one.");
    // Repeats the wrong run's steps before answering, so that the second question is the one
    // already read from that run.
    e2e::Run right = run_script(open + type_number(answer_of(questions(wrong)[1])) + "press " +
                                    kPad + "Done\nframes 2\nquit\n",
                                gated_args());
    ASSERT_EQ(right.exit_code, 0) << right.err;
    EXPECT_EQ(urls(right).size(), 1u);
}

TEST(GateInMenu, CancelAndThreeWrongAnswersOpenNothing) {
    const std::string open = kToMenu + "press @Main_Menu.MoreGames_Button\nframes 2\n";
    std::string wrong_thrice;
    // The third wrong answer closes the gate without a further question, so this case counts three
    // questions and not four.
    for (int i = 0; i < 3; ++i) wrong_thrice += type_number(0) + "press " + kPad + "Done\n";
    struct Case {
        const char* name;
        std::string steps;
        std::size_t questions;
    } cases[] = {
        {"cancel", "press /ParentalGate/Modal/Panel/Cancel\n", 1},
        {"three wrong", wrong_thrice, 3},
        {"typed, erased, cancelled",
         type_number(12) + "press " + kPad + "Erase\npress /ParentalGate/Modal/Panel/Cancel\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Another press after the gate has closed still has to pass it anew.
        e2e::Run r = run_script(
            open + c.steps + "frames 2\npress @Main_Menu.MoreGames_Button\nframes 2\nquit\n",
            gated_args());
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(urls(r).empty());
        auto shown = r.where("active", "path", "/ParentalGate/Modal");
        // Opened, closed by the case's steps, and opened again by the second press of the menu
        // button.
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[1]["on"], false);
        EXPECT_EQ(shown[2]["on"], true);
        // The one added is the question of the second opening: cancel gives 1 + 1, three wrong
        // answers 3 + 1.
        EXPECT_EQ(questions(r).size(), c.questions + 1) << "a new question each time";
    }
}

TEST(GateInMenu, CoversTheMenuWhileOpen) {
    e2e::Run r = run_script(
        kToMenu + "press @Main_Menu.MoreGames_Button\nframes 2\npress @Main_Menu.Play_Button\n",
        gated_args());
    // The refused press ends the run with code 3, which is why the script needs no quit.
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("covered by /ParentalGate"), std::string::npos) << r.err;
}

}  // namespace

namespace {

const std::string kCard = "/Canvas/GrownUps/Panel/Card/";
const std::string kGear = "press /Canvas/MainPanel/Gear\nframes 2\n";

// A negative limit takes the whole run; 0 keeps only what was logged in the very first frame.
std::vector<std::string> info_lines(const e2e::Run& r, long up_to_frame = -1) {
    std::vector<std::string> out;
    for (auto& e : r.where("log", "level", "info"))
        if (up_to_frame < 0 || e["frame"].get<long>() <= up_to_frame) out.push_back(e["text"]);
    return out;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(GrownupsSettings, EachSettingIsStoredAppliedAndReadBackOnTheNextLaunch) {
    // Both launches use this folder, which is how the second one finds what the first one stored.
    std::string dir = e2e::fresh_data_dir();
    e2e::Run first = run_script(kToMenu + kGear + "slide " + kCard + "Music 40\nslide " + kCard +
                                    "Effects 70\npress " + kCard + "Size2\npress " + kCard +
                                    "ReduceMotion\npress " + kCard + "Close\nframes 2\nquit\n",
                                {}, dir);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(first.stored("MusicVolume"), 40);
    EXPECT_EQ(first.stored("EffectsVolume"), 70);
    EXPECT_EQ(first.stored("SubtitleSize"), 2);
    EXPECT_EQ(first.stored("ReduceMotion"), 1);
    // The volumes reach the mixer in the frame of the change.
    json music = first.first("log", "text", "mixer: music gain 0.40");
    ASSERT_FALSE(music.is_null());
    // Taken from the first store event, so a volume that reached the mixer a frame after being
    // stored would fail.
    EXPECT_EQ(music["frame"], first.where("store", "key", "MusicVolume")[0]["frame"]);
    EXPECT_TRUE(has_line(info_lines(first), "mixer: effects gain 0.70"));
    EXPECT_EQ(first.where("active", "path", kCard + "Size2/Mark").back()["on"], true);
    EXPECT_EQ(first.where("active", "path", "/Canvas/GrownUps/Panel").back()["on"], false);

    // The next launch starts with them: the mixer at once, the panel showing
    // them (moving a slider to where it stands already stores nothing, the
    // motion switch turns off).
    e2e::Run second = run_script(kToMenu + kGear + "slide " + kCard + "Music 40\npress " + kCard +
                                     "ReduceMotion\nframes 2\nquit\n",
                                 {}, dir);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    // Only frame 0 counts here: a gain set later, say when the panel opens, would not prove that
    // it was applied at launch.
    auto at_start = info_lines(second, 0);
    EXPECT_TRUE(has_line(at_start, "mixer: music gain 0.40"));
    EXPECT_TRUE(has_line(at_start, "mixer: effects gain 0.70"));
    EXPECT_TRUE(second.where("store", "key", "MusicVolume").empty());
    // The press turns the switch round, so storing 0 proves that it was read back as 1. Had it
    // started at 0, the press would have stored 1.
    EXPECT_EQ(second.stored("ReduceMotion"), 0);
    EXPECT_EQ(second.where("active", "path", kCard + "Size2/Mark").back()["on"], true);
    EXPECT_EQ(second.where("active", "path", kCard + "Size0/Mark").back()["on"], false);
}

TEST(GrownupsSettings, TheGearOpensThePanelAtOnceOrBehindTheGate) {
    e2e::Run off = run_script(kToMenu + kGear + "quit\n");
    ASSERT_EQ(off.exit_code, 0) << off.err;
    json shown = off.first("active", "path", "/Canvas/GrownUps/Panel");
    ASSERT_FALSE(shown.is_null());
    EXPECT_EQ(shown["frame"], off.first("trace", "what", "Grownups_Settings.Gear_Button")["frame"]);
    EXPECT_TRUE(off.where("active", "path", "/ParentalGate/Modal").empty());

    e2e::Run asked = run_script(kToMenu + kGear + "quit\n", gated_args());
    ASSERT_EQ(asked.exit_code, 0) << asked.err;
    // No event at all, not merely a last one that is off: the panel must not show for even a frame
    // before the answer.
    EXPECT_TRUE(asked.where("active", "path", "/Canvas/GrownUps/Panel").empty());
    auto q = questions(asked);
    ASSERT_EQ(q.size(), 1u);
    // The same steps as the run that read the question, with the answer typed after them.
    e2e::Run passed = run_script(
        kToMenu + kGear + type_number(answer_of(q[0])) + "press " + kPad + "Done\nframes 2\nquit\n",
        gated_args());
    ASSERT_EQ(passed.exit_code, 0) << passed.err;
    EXPECT_EQ(passed.where("active", "path", "/Canvas/GrownUps/Panel").back()["on"], true);
    e2e::Run cancelled = run_script(
        kToMenu + kGear + "press /ParentalGate/Modal/Panel/Cancel\nframes 2\nquit\n", gated_args());
    ASSERT_EQ(cancelled.exit_code, 0) << cancelled.err;
    EXPECT_TRUE(cancelled.where("active", "path", "/Canvas/GrownUps/Panel").empty());
}

}  // namespace
