// The parental gate on its own and in front of the facade's links and the
// ad-free purchase.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/adnet/rating_prompt.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "engine/system/system.h"
#include "engine/trace/log.h"
#include "game/ads/AdIds.h"
#include "game/ads/Ads.h"
#include "game/ads/register.h"
#include "game/core/keys.h"
#include "game/settings/Parental_Gate.h"
#include "game/settings/register.h"

namespace zd::game {
namespace {

// Drives the parental gate through a rig that holds a world, the services around it, the ads
// facade and, if wanted, the gate. The tests turn the question's words back into numbers, type the
// sum digit by digit and press Done. Whether a link got out is read from the "url" entries of the
// captured trace, and whether the purchase went through from AdsPurchased. The gate switch in
// AdIds and Ads::Calling are static, so each rig sets the switch and its destructor resets both.
constexpr float kFrame = 0.02f;

void register_once() {
    static bool done = [] {
        register_game_ads(Registry::global());
        register_game_settings(Registry::global());
        Registry::global().resolve_targets();
        return true;
    }();
    (void)done;
}

// Spells out 0 to 20 with number_in_words and compares, so the spelling is not repeated here.
// Other words, such as "What" or "plus", give -1.
int word_value(const std::string& w) {
    for (int n = 0; n <= 20; ++n)
        if (number_in_words(n) == w) return n;
    return -1;
}

// The two numbers of "What is seven plus five?".
std::vector<int> numbers_of(const std::string& question) {
    std::istringstream in(question);
    std::vector<int> out;
    for (std::string w; in >> w;) {
        // The last word comes in as "five?" and would match no number with the mark on it.
        if (w.back() == '?') w.pop_back();
        if (int n = word_value(w); n >= 0) out.push_back(n);
    }
    return out;
}

struct Rig {
    World world;
    Parental_Gate* gate = nullptr;
    Ads* ads = nullptr;

    // Without with_gate the gate stays null, so question(), answer() and type() cannot be used on
    // such a rig.
    explicit Rig(bool gate_on, bool with_gate = true) {
        register_once();
        AdIds::set_ParentalGate(gate_on);
        world.trace().set_capture(true);
        world.add_service<SettingsStore>(world);
        world.add_service<System>(world);
        // Sends the rating link through System, so it lands in the same trace that urls() counts.
        world.add_service<RatingPrompt>(
            [this](const std::string& url) { world.service<System>()->open_url(url); });
        if (with_gate) gate = build_parental_gate(world)->get_component<Parental_Gate>();
        Object* o = world.create_unborn("Ads");
        ads = o->add_component<Ads>();
        world.bring_to_life(o);
        world.frame(kFrame);
    }
    ~Rig() {
        AdIds::set_ParentalGate(false);
        Ads::Calling = nullptr;
    }
    std::string question() const { return gate->question.get()->text(); }
    // "What is seven plus five?" gives 12. A question without exactly two numbers gives -1.
    int answer() const {
        auto n = numbers_of(question());
        return n.size() == 2 ? n[0] + n[1] : -1;
    }
    // Expects a number of zero or more: 12 becomes Digit(1), then Digit(2).
    void type(int n) {
        for (char c : std::to_string(n)) gate->Digit(c - '0');
    }
    std::size_t urls() { return world.trace().of_kind("url").size(); }
};

TEST(ParentalGate, AsksTwoNumbersInWordsAndANewQuestionEachTime) {
    Rig rig(true);
    std::vector<std::string> asked;
    for (int i = 0; i < 40; ++i) {
        rig.gate->ask([] {});
        auto n = numbers_of(rig.question());
        ASSERT_EQ(n.size(), 2u) << rig.question();
        for (int v : n) {
            EXPECT_GE(v, Parental_Gate::kLowest);
            EXPECT_LE(v, Parental_Gate::kHighest);
        }
        EXPECT_EQ(rig.question().find_first_of("0123456789"), std::string::npos)
            << "no digits in the question";
        asked.push_back(rig.question());
        rig.gate->Cancel();
    }
    // std::unique drops only neighbouring duplicates, hence the sort. Of 40 questions more than 20
    // must differ, so some repeats are allowed.
    std::sort(asked.begin(), asked.end());
    EXPECT_GT(std::unique(asked.begin(), asked.end()) - asked.begin(), 20);
}

TEST(ParentalGate, OnlyTheRightAnswerPassesAndThreeWrongOnesClose) {
    Rig rig(true);
    int passed = 0;
    rig.gate->ask([&] { ++passed; });
    rig.gate->Done();  // nothing typed is no answer
    rig.type(rig.answer() + 1);
    rig.gate->Done();
    EXPECT_TRUE(rig.gate->is_open());
    EXPECT_EQ(rig.gate->entry.get()->text(), "") << "the entry starts afresh";
    // Typing and erasing leaves the right answer standing.
    rig.type(7);
    rig.gate->Erase();
    rig.type(rig.answer());
    rig.gate->Done();
    EXPECT_EQ(passed, 1);
    EXPECT_FALSE(rig.gate->is_open());
    EXPECT_FALSE(rig.gate->modal.get()->active_self());

    rig.gate->ask([&] { ++passed; });
    // The gate must still be open before the last of the kTries answers, so the miss in the first
    // round does not count against this one.
    for (int i = 0; i < Parental_Gate::kTries; ++i) {
        EXPECT_TRUE(rig.gate->is_open());
        rig.type(rig.answer() + 2);
        rig.gate->Done();
    }
    EXPECT_FALSE(rig.gate->is_open());
    // Answering the closed gate does nothing.
    rig.type(rig.answer());
    rig.gate->Done();
    EXPECT_EQ(passed, 1);
}

TEST(ParentalGate, ASecondAskReplacesTheFirst) {
    Rig rig(true);
    std::vector<int> ran;
    rig.gate->ask([&] { ran.push_back(1); });
    rig.gate->ask([&] { ran.push_back(2); });
    rig.type(rig.answer());
    rig.gate->Done();
    EXPECT_EQ(ran, std::vector<int>{2});
}

TEST(ParentalGate, StandsBeforeEveryLinkTheRatingLinkAndTheAdFreePurchase) {
    struct Case {
        const char* what;
        void (*act)(Rig&);
        bool url;  // else: the purchase
    } cases[] = {
        {"store page", [](Rig& r) { r.ads->Show_Rating(); }, true},
        {"more games", [](Rig& r) { r.ads->More_Games(); }, true},
        {"privacy", [](Rig& r) { r.ads->ShowPrivacyDocument(); }, true},
        {"rating dialog",
         [](Rig& r) {
             auto* p = r.world.service<RatingPrompt>();
             p->show("t", "m", r.ads->app_link());
             p->answer(RateOutcome::Rated);
         },
         true},
        {"ad-free purchase", [](Rig& r) { r.ads->RemoveAds(); }, false},
    };
    // Brings both kinds of case to one count, 0 before and 1 after: the purchase counts as 1,
    // otherwise the opened links do.
    auto done = [](Rig& r) { return r.ads->AdsPurchased() ? 1u : r.urls(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Lives in its own block because both rigs use the same static switch: this one has to
            // be destroyed before the next sets it.
            Rig off(false);
            c.act(off);
            EXPECT_EQ(done(off), 1u) << "without the gate it acts at once";
            EXPECT_FALSE(off.gate->is_open());
        }
        Rig rig(true);
        c.act(rig);
        EXPECT_TRUE(rig.gate->is_open());
        EXPECT_EQ(done(rig), 0u);
        rig.gate->Cancel();
        EXPECT_EQ(done(rig), 0u);
        // Cancel dropped the first request, so the action is started again. The final count of 1
        // shows the cancelled one did not run as well.
        c.act(rig);
        rig.type(rig.answer());
        rig.gate->Done();
        EXPECT_EQ(done(rig), 1u);
    }
}

TEST(ParentalGate, OnWithoutAGateNothingLeavesTheGame) {
    std::vector<std::string> errors;
    int sink = add_log_sink([&](LogLevel l, std::string_view t) {
        if (l == LogLevel::Error) errors.emplace_back(t);
    });
    set_log_echo(false);
    {
        Rig rig(true, false);
        rig.ads->More_Games();
        rig.ads->RemoveAds();
        EXPECT_EQ(rig.urls(), 0u);
        EXPECT_FALSE(rig.ads->AdsPurchased());
    }
    remove_log_sink(sink);
    set_log_echo(true);
    // Comes after the sink and echo are put back, since a failed ASSERT leaves the test at once.
    // The two errors are one for each refused action.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("stays closed"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace zd::game
