// The ad service on the simulated network: reloads after every show attempt,
// the rewarded fallback, the app-open ad's expiry and its hold while another
// full-screen ad is up, banner slots, the log texts, the consent flow, and
// callbacks that come from the network's worker thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "engine/adnet/ad_network.h"
#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/system/system.h"
#include "engine/trace/log.h"
#include "game/ads/AdIds.h"
#include "game/ads/AdmobScript.h"
#include "game/ads/GDPRScript.h"
#include "game/ads/ads_fixture.h"

namespace zd::game {
namespace {

using adnet::AdConfig;
using adnet::AdFormat;
using Lines = std::vector<std::string>;

// One step of simulated time. Every wait below is a whole number of these, so 1 s is 50 frames and
// no test waits on real time for its delays.
constexpr float kFrame = 0.02f;

// Turns a JSON literal into a network configuration. A refused configuration fails the test with
// the parser's reason but does not stop it: the default AdConfig stands in, so callers have a
// value to go on with.
AdConfig config(const char* json) {
    std::string error;
    auto c = adnet::parse_ad_config(nlohmann::json::parse(json), error);
    EXPECT_TRUE(c) << error;
    return c.value_or(AdConfig{});
}

// A run with the network, a settable local clock and the ad service (and,
// when asked, the consent component), through its first frame.
struct Rig {
    // Mutable so that the const helpers below get a non-const World to read the trace from.
    // Declared first, it is also destroyed last of the members.
    mutable World world;
    adnet::AdNetwork* net;
    AdmobScript* ads = nullptr;
    // Local time as the System service reports it, in seconds. Running frames does not move it; a
    // test that wants an ad to age adds to it directly.
    std::time_t clock = 1'700'000'000;

    // Builds the run in a fixed order: capture is on and Screen, System and AdNetwork exist before
    // the ad service is brought to life, so its startup finds them and its first events are in the
    // trace.
    explicit Rig(AdConfig c = config("{}"), bool with_consent = false) {
        register_ads_once();
        set_log_echo(false);
        world.trace().set_capture(true);
        world.add_service<Screen>().height = 720;
        auto& sys = world.add_service<System>(world);
        // The lambda holds this and reads the member at each call, so later changes to clock are
        // seen at once. It also means a Rig must stay where it was built.
        sys.clock = [this] { return to_local_time(clock); };
        // A seed of 0 is replaced by 3, so runs that give no seed of their own still start from
        // one fixed value; any other seed is kept.
        c.seed = c.seed ? c.seed : 3;
        net = &world.add_service<adnet::AdNetwork>(world, std::move(c));
        // The object is created unborn so that both components are on it before it comes to life
        // and they start together.
        Object* o = world.create_unborn("AdService");
        ads = o->add_component<AdmobScript>();
        if (with_consent) o->add_component<GDPRScript>();
        world.bring_to_life(o);
        world.frame(kFrame);
    }
    // This body runs before the members are destroyed, so the statics let go of the service and
    // the ad while the world and the network still exist. Without it the next Rig in the process
    // would find the old instance registered.
    ~Rig() {
        // The service outlives its scene in a game; here the world goes first.
        AdmobScript::instance = nullptr;
        AdmobScript::rewardedAd.reset();
    }
    // Runs s seconds of frames, rounded to the nearest frame: 0.3 s gives 15. This is unscaled
    // time; with a time scale of 0 the frames still run but game time stands.
    void seconds(double s) {
        for (int i = 0; i < int(s / kFrame + 0.5); ++i) world.frame(kFrame);
    }
    // "format call result" of the adnet events, from the n-th event on.
    Lines net_events(const char* call, std::size_t from = 0) const {
        // The index from counts events of every kind in the capture, not only adnet ones, so it
        // has to come from mark().
        Lines out;
        auto all = world.trace().captured();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i]["ev"] == "adnet" && all[i]["call"] == call)
                out.push_back(all[i]["format"].get<std::string>() + " " +
                              all[i]["result"].get<std::string>());
        return out;
    }
    // Log texts from an event index on, oldest first. Only errors get a prefix, "E ", so that one
    // string comparison checks both level and text.
    Lines logs(std::size_t from = 0) const {
        Lines out;
        auto all = world.trace().captured();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i]["ev"] == "log")
                out.push_back((all[i]["level"] == "error" ? "E " : "") +
                              all[i]["text"].get<std::string>());
        return out;
    }
    // The index the next event will have. Pass it to net_events or logs to see just what happened
    // after this point.
    std::size_t mark() const { return world.trace().captured().size(); }
    // Asks for one ad of each full-screen format, then runs 10 frames for the answers to arrive.
    // The requests and their log lines are in the trace too, so tests usually take a mark
    // afterwards.
    void preload() {
        ads->LoadInterstitialAd();
        ads->LoadAppOpenAd();
        ads->LoadRewardedAd();
        ads->LoadRewardedInterstitialAd();
        seconds(0.2);
    }
};

TEST(AdmobScript, ShowingWithNothingLoadedLogsFailsAndStillReloadsASecondLater) {
    Rig rig(config(R"({"formats": {"interstitial": {"fill": 0, "error_text": "No fill."}}})"));
    rig.preload();
    std::size_t m = rig.mark();
    EXPECT_FALSE(rig.ads->ShowInterstitialAd());
    EXPECT_EQ(rig.logs(m), Lines{"E Interstitial ad is not ready yet."});
    // The two waits bracket the reload: nothing at 0.9 s, exactly one request by 1.2 s.
    rig.seconds(0.9);
    EXPECT_TRUE(rig.net_events("load", m).empty());
    rig.seconds(0.3);
    EXPECT_EQ(rig.net_events("load", m), Lines{"interstitial requested"});
    EXPECT_EQ(rig.logs(m),
              (Lines{"E Interstitial ad is not ready yet.", "Loading the interstitial ad.",
                     "E interstitial failed : Code: 3, Message: No fill."}));
    // The reload waits in game time: nothing comes while play stands still.
    rig.ads->ShowInterstitialAd();
    // The second show has already set off another reload. 3 s of frames pass at scale 0 and the
    // count since m stays at 1; once time runs again, 1.1 s is enough for the second.
    rig.world.set_time_scale(0);
    rig.seconds(3);
    EXPECT_EQ(rig.net_events("load", m).size(), 1u);
    rig.world.set_time_scale(1);
    rig.seconds(1.1);
    EXPECT_EQ(rig.net_events("load", m).size(), 2u);
}

// The shows are 0.3 s apart, so the loads start at about 1.0 and 1.3 s and, with 0.5 s latency,
// answer at about 1.5 and 1.8 s. The second request is thus out before the first is answered, and
// both are in when the 2.8 s end.
TEST(AdmobScript, OfTwoReloadsWithinASecondTheLaterCallbacksAdIsKept) {
    Rig rig(config(R"({"formats": {"interstitial": {"latency": 0.5}}})"));
    rig.ads->ShowInterstitialAd();
    rig.seconds(0.3);
    rig.ads->ShowInterstitialAd();
    rig.seconds(2.5);
    auto loaded = rig.net_events("loaded");
    ASSERT_EQ(loaded.size(), 2u);
    ASSERT_TRUE(rig.ads->interstitialAd);
    std::string later;
    // Each loaded event overwrites the last, which leaves the response id of the final one. The
    // kept ad must carry that id in its response info.
    for (auto& e : rig.world.trace().of_kind("adnet"))
        if (e["call"] == "loaded") later = e["response"];
    EXPECT_NE(rig.ads->interstitialAd->response_info().find(later), std::string::npos);
    EXPECT_TRUE(rig.ads->ShowInterstitialAd());
}

// Both cases leave the rewarded ad unfilled. In the first the rewarded interstitial is ready and
// takes its place; in the second neither is, so nothing shows and the call returns false. Both
// formats are requested again either way.
TEST(AdmobScript, RewardedFallsBackToAReadyRewardedInterstitialAndReloadsBoth) {
    struct Case {
        const char* config;
        bool shown;
        Lines shows;
    } cases[] = {
        {R"({"formats": {"rewarded": {"fill": 0}}})", true, {"rewarded_interstitial opened"}},
        {R"({"formats": {"rewarded": {"fill": 0}, "rewarded_interstitial": {"fill": 0}}})",
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Rig rig(config(c.config));
        rig.preload();
        // Makes sure the fallback is really what gets tested: with a rewarded ad loaded, the
        // checks below would mean something else.
        ASSERT_FALSE(rig.ads->rewardedAd);
        std::size_t m = rig.mark();
        EXPECT_EQ(rig.ads->ShowRewardedAd(), c.shown);
        EXPECT_EQ(rig.net_events("show", m), c.shows);
        // The reloads come 1 s of game time on, and game time stands while
        // the shown ad covers the game (it closes by itself after 1 s).
        rig.seconds(2.2);
        Lines loads = rig.net_events("load", m);
        // The order of the two reloads is not part of what is checked, so the lines are sorted
        // before comparing.
        std::sort(loads.begin(), loads.end());
        EXPECT_EQ(loads, (Lines{"rewarded requested", "rewarded_interstitial requested"}));
    }
}

TEST(AdmobScript, ARewardedAdWatchedThroughLogsItsReward) {
    Rig rig(config(R"({"reward": {"type": "stars", "amount": 5}})"));
    rig.preload();
    // Marked after the preload, so only lines from the showing are searched. The reward line is
    // looked for among them because the ad may log other events around it.
    std::size_t m = rig.mark();
    EXPECT_TRUE(rig.ads->ShowRewardedAd());
    rig.seconds(1.2);  // closes by itself headless
    Lines l = rig.logs(m);
    EXPECT_NE(
        std::find(l.begin(), l.end(), "Rewarded ad rewarded the user. Type: stars, amount: 5."),
        l.end());
}

// Each case gets a fresh Rig, loads at the starting clock and then moves the clock on. The limit
// itself counts as expired: 3.99 hours (14364 s) still shows, 4.0 hours (14400 s) does not.
TEST(AdmobScript, AppOpenOnReturnFromTheBackgroundOnlyWhileFreshAndNothingElseIsUp) {
    struct Case {
        const char* what;
        double hours_later;
        bool shown;
    } cases[] = {
        {"just loaded", 0, true},
        {"loaded almost 4 hours ago", 3.99, true},
        {"loaded 4 hours ago", 4.0, false},
        {"loaded a day ago", 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.preload();
        rig.clock += std::time_t(c.hours_later * 3600);
        std::size_t m = rig.mark();
        // The pair of calls stands for leaving the game and coming back. The state lines must be
        // the first two logged, ahead of anything the ad writes.
        rig.world.notify_app_state(false);
        rig.world.notify_app_state(true);
        rig.seconds(0.1);
        EXPECT_EQ(rig.net_events("show", m), c.shown ? Lines{"app_open opened"} : Lines{});
        Lines l = rig.logs(m);
        EXPECT_EQ(l[0], "App State is Background");
        EXPECT_EQ(l[1], "App State is Foreground");
    }
}

TEST(AdmobScript, NoAppOpenWhileAnInterstitialIsUpNorWithinThreeSecondsOfItsClose) {
    // With a close delay of 0 the ad stays up until dismiss_showing, so the test decides when the
    // three seconds begin.
    Rig rig(config(R"({"headless_close_after": 0})"));
    rig.preload();
    ASSERT_TRUE(rig.ads->ShowInterstitialAd());
    rig.seconds(0.1);
    EXPECT_FALSE(rig.ads->CanShowAppOpen);
    // Leaves and returns once, and says whether exactly one ad was shown by it. It takes its own
    // mark, so earlier shows do not count, and each call uses up 0.1 s of the timeline.
    auto return_to_game = [&] {
        std::size_t m = rig.mark();
        rig.world.notify_app_state(false);
        rig.world.notify_app_state(true);
        rig.seconds(0.1);
        return rig.net_events("show", m).size() == 1;
    };
    EXPECT_FALSE(return_to_game()) << "while the interstitial is open";
    rig.net->dismiss_showing();
    // From the close: 2.5 s here plus 0.1 s inside the lambda makes 2.6 s, still held. Another 0.5
    // s makes 3.1 s, past the limit.
    rig.seconds(2.5);
    EXPECT_FALSE(return_to_game()) << "2.6 s after it closed";
    rig.seconds(0.5);
    EXPECT_TRUE(rig.ads->CanShowAppOpen);
    EXPECT_TRUE(return_to_game()) << "3 s after it closed";
    // The app-open ad's own close does not free the flag again.
    rig.net->dismiss_showing();
    // 4 s is longer than the hold after an interstitial, so a release still on its way would have
    // come by now.
    rig.seconds(4);
    EXPECT_FALSE(rig.ads->CanShowAppOpen);
    EXPECT_FALSE(return_to_game());
}

TEST(AdmobScript, AppOpenEventsLogTheirTextsThePaidOneExactlyAsItsFormatGivesIt) {
    Rig rig(
        config(R"({"paid": {"micros": 4200, "currency": "EUR"}, "headless_close_after": 0.5})"));
    rig.preload();
    std::size_t m = rig.mark();
    rig.ads->ShowAppOpenAd();
    // The click has to come while the ad is up, that is before it closes by itself at 0.5 s. The
    // 0.7 s that follow cover the close and the answer to the next load.
    rig.net->click_showing();
    rig.seconds(0.7);
    EXPECT_EQ(rig.logs(m), (Lines{"App open ad opened.", "App open ad recorded an impression.",
                                  "App open ad received a paid event. (currency: EUR, value: 4200",
                                  "App open ad recorded a click.", "App open ad closed.",
                                  "App Open ad loaded. Please background the app and return."}));
    // Its close loads the next one at once.
    EXPECT_EQ(rig.net_events("load", m), Lines{"app_open requested"});
}

TEST(AdmobScript, LoadFailuresLogPerFormat) {
    Rig rig(config(
        R"({"formats": {"all": {"fill": 0, "error_code": 2, "error_text": "Network error."}}})"));
    // The setting for "all" fails the four formats together. The whole log is compared, so the
    // silences count as well: app-open and rewarded write no line on starting to load, and the
    // rewarded failure writes none at all.
    rig.preload();
    EXPECT_EQ(
        rig.logs(),
        (Lines{"Loading the interstitial ad.", "Loading the rewarded interstitial ad.",
               "E interstitial failed : Code: 2, Message: Network error.",
               "App open ad failed to load with error: Network error.",
               "E rewarded interstitial ad failed to load an ad with error : Code: 2, Message: "
               "Network error."}));
}

TEST(AdmobScript, CustomBannersStayAndHideCustomBannerHidesOnlyTheNewer) {
    Rig rig;
    rig.ads->RequestBannerAd(AdmobScript::BannerSize::Standard, AdmobScript::BannerPosition::Top);
    rig.ads->RequestCustomBanner();
    rig.ads->RequestCustomBanner();
    rig.seconds(0.2);
    // A reference to the service's own list, so the views added further down show up in it.
    auto& b = rig.ads->banners;
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[1]->x(), 5);
    // Integer division: 720 / 13 gives 55. The height is the one the Rig sets on Screen.
    EXPECT_EQ(b[1]->y(), 720 / 13);
    EXPECT_EQ(b[1]->size().height, 250);
    rig.ads->HideCustomBanner();
    EXPECT_TRUE(b[0]->visible());
    EXPECT_TRUE(b[1]->visible()) << "the older custom banner stays on screen";
    EXPECT_FALSE(b[2]->visible());
    // A new standard banner replaces the old one; the list keeps every view.
    rig.ads->RequestBannerAd(AdmobScript::BannerSize::Smart, AdmobScript::BannerPosition::Top);
    EXPECT_TRUE(b[0]->destroyed());
    EXPECT_EQ(b.size(), 4u);
    // Destroying marks the views and leaves them in the list, hence the unchanged size of 4.
    rig.ads->DestroyAllBanners();
    EXPECT_EQ(b.size(), 4u);
    for (auto& v : b) EXPECT_TRUE(v->destroyed());
    rig.ads->HideBanner();  // addresses a destroyed view: nothing happens
    for (auto& e : rig.world.trace().of_kind("adnet"))
        if (e["call"] == "load") {
            EXPECT_EQ(e["keywords"], nlohmann::json::array({AdIds::BannerKeyword()}));
        }
}

TEST(AdmobScript, ASecondServiceGoesAwayAndTheFirstStaysRegistered) {
    Rig rig;
    Object* dup = rig.world.create_object("Duplicate");
    dup->add_component<AdmobScript>();
    // The duplicate gets a frame in which to be removed before the lookup by path.
    rig.world.frame(kFrame);
    EXPECT_EQ(AdmobScript::instance, rig.ads);
    EXPECT_EQ(rig.world.find("/Duplicate"), nullptr);
}

TEST(AdmobScript, CallbacksFromTheWorkerThreadAreHandledOnTheMainThread) {
    // The same story on either delivery: the same logs in the same order.
    auto story = [](bool worker) {
        // A fill of 0.6 mixes loaded and failed ads in one story. Only the delivery differs
        // between the two runs; configuration, seed and calls are the same, so the logs can be
        // compared line by line.
        AdConfig c = config(R"({"formats": {"all": {"fill": 0.6}}, "headless_close_after": 0.5})");
        c.worker_thread = worker;
        Rig rig(c);
        for (int i = 0; i < 4; ++i) {
            rig.preload();
            rig.ads->ShowInterstitialAd();
            rig.seconds(0.6);
            rig.ads->ShowRewardedAd();
            rig.seconds(0.6);
            rig.world.notify_app_state(false);
            rig.world.notify_app_state(true);
            // Long enough for the 1 s reloads and the 3 s app-open hold to run out before the next
            // round begins.
            rig.seconds(4);
        }
        // The lines are copied out before the Rig is destroyed, so the two runs never exist side
        // by side and do not share the static instance.
        return rig.logs();
    };
    Lines direct = story(false);
    // Guards the comparison below: two nearly empty logs would also be equal.
    EXPECT_GT(direct.size(), 20u);
    EXPECT_EQ(story(true), direct);
}

TEST(GDPRScript, ShowsTheFormWhileConsentIsRequiredAndLoadsAFreshOneAfter) {
    {
        Rig rig(config(R"({"consent": {"required": true, "answer_after": 0}})"), true);
        // An answer_after of 0 leaves the form open until the test answers it, which is why it is
        // still open after these 0.3 s.
        rig.seconds(0.3);
        EXPECT_EQ(rig.net_events("consent_show"), Lines{"consent opened"});
        EXPECT_TRUE(rig.net->consent_form_open());
        rig.net->answer_consent(true);
        rig.seconds(0.3);
        // The first pair of events belongs to the form that was shown, the second to the one
        // fetched after the answer.
        EXPECT_EQ(rig.net_events("consent_load"), (Lines{"consent requested", "consent loaded",
                                                         "consent requested", "consent loaded"}));
        EXPECT_EQ(rig.net_events("consent_show").size(), 1u) << "consent obtained: not shown again";
    }
    struct Case {
        const char* config;
        Lines logs;
    } cases[] = {
        {R"({"consent": {"required": false}})", {}},
        {R"({"consent": {"error": "Consent service unreachable."}})",
         {"E Consent service unreachable."}},
        {R"({"consent": {"required": true, "form_error": "No form."}})", {"E No form."}},
    };
    // Three ways to end without a form: consent not needed, which logs nothing, the consent
    // request failing, and the form failing to load, which each log just their own error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Rig rig(config(c.config), true);
        rig.seconds(0.3);
        EXPECT_TRUE(rig.net_events("consent_show").empty());
        EXPECT_EQ(rig.logs(), c.logs);
    }
}

TEST(AdmobScript, ChildSafetySettingsTagEveryRequest) {
    // The process id keeps test processes that run at the same time from writing to one file.
    std::string file = ::testing::TempDir() + "zd_build_safety_" + std::to_string(::getpid()) + ".json";
    auto settings = [&](const char* safety) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before load reads it. The settings are static and hold for every Rig built
        // afterwards, until the next load.
        std::ofstream(file) << R"({"kind": "build_settings", "childSafety": )" << safety << "}";
        AdIds::load(file);
    };
    settings(R"({"childDirected": "true", "maxAdContentRating": "G"})");
    {
        Rig rig;
        rig.preload();
        rig.ads->RequestBannerAd(AdmobScript::BannerSize::Standard,
                                 AdmobScript::BannerPosition::Top);
        int requests = 0;
        for (auto& e : rig.world.trace().of_kind("adnet"))
            if (e["call"] == "load") {
                ++requests;
                EXPECT_EQ(e["child_directed"], "true");
                EXPECT_EQ(e["max_rating"], "G");
            }
        // Four requests from preload and one banner. The count also proves that the tag checks in
        // the loop ran.
        EXPECT_EQ(requests, 5);
    }
    // The children's build of one line: the tags are on the configuration
    // before the network is first started, and the consent request is
    // tagged under the age of consent.
    settings(R"({"forChildren": true})");
    {
        // These events come from the constructor, which is why the Rig turns capture on before it
        // adds the network.
        Rig rig;
        std::vector<std::string> order;
        for (auto& e : rig.world.trace().of_kind("adnet"))
            if (e["call"] == "initialize" || e["call"] == "request_configuration")
                order.push_back(e["call"].get<std::string>());
        // Stops here on an empty list, since front() on an empty vector is undefined.
        ASSERT_FALSE(order.empty());
        EXPECT_EQ(order.front(), "request_configuration");
        EXPECT_EQ(rig.net->request_configuration().child_directed, adnet::ChildDirected::True);
        EXPECT_EQ(rig.net->request_configuration().max_ad_content_rating, "G");
        EXPECT_TRUE(AdIds::safety().underAgeOfConsent);
        EXPECT_FALSE(AdIds::safety().appOpenBeforeFirstMenu);
        EXPECT_LE(AdIds::safety().fullScreenCloseDelay, AdIds::Safety::kChildrenMaxCloseDelay);
    }
    // Loading again replaces what forChildren had set: underAgeOfConsent goes back to false
    // although this file does not mention it.
    settings(R"({"childDirected": "unspecified", "maxAdContentRating": ""})");
    EXPECT_EQ(AdIds::safety().childDirected, "unspecified");
    EXPECT_FALSE(AdIds::safety().underAgeOfConsent);
}

}  // namespace
}  // namespace zd::game
