// The ads facade's own decisions: whether an interstitial is wanted, which
// top banner to ask for, which store link to open, and the rating prompt.
#include "game/ads/Ads.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/adnet/rating_prompt.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "engine/system/system.h"
#include "engine/trace/log.h"
#include "game/ads/AdIds.h"
#include "game/ads/ads_fixture.h"
#include "game/ads/register.h"
#include "game/core/keys.h"

namespace zd::game {
namespace {

using APKFor = Ads::APKFor;
using BannerType = Ads::BannerType;
using Size = AdmobScript::BannerSize;
using Position = AdmobScript::BannerPosition;
using Calls = std::vector<std::string>;

// All waiting in these tests is counted in frames of this length, 50 to the second, so a wait of
// 2.4 s is 120 calls of world.frame().
constexpr float kFrame = 0.02f;

// Stands in for the ad service: notes what it is asked and answers `ready`.
class FakeAdService : public AdmobScript {
  public:
    // Kept in call order and compared whole, so a test notices an extra or misplaced request as
    // well as a missing one.
    Calls calls;
    // Only the answer changes with this flag; a refused request is still written to `calls`.
    bool ready = true;

    bool ShowInterstitialAd() override { return note("interstitial"); }
    bool ShowRewardedAd() override { return note("rewarded"); }
    bool ShowRewardedInterstitialAd() override { return note("rewarded interstitial"); }
    // The void overrides drop what note() returns, so `ready` cannot reach the caller through
    // them. The facade has no answer to pass on for the app-open format.
    void ShowAppOpenAd() override { note("app open"); }
    // Size and position become one string, such as "smart top", so one comparison covers both
    // arguments. Any size other than Standard and Smart is written as "medium".
    bool RequestBannerAd(Size s, Position p) override {
        return note(std::string(s == Size::Standard ? "standard"
                                : s == Size::Smart  ? "smart"
                                                    : "medium") +
                    (p == Position::Top ? " top" : " bottom"));
    }
    bool RequestCustomBanner() override { return note("custom banner"); }
    void HideBanner() override { note("hide banner"); }
    void HideCustomBanner() override { note("hide custom banner"); }
    void LoadInterstitialAd() override { note("load interstitial"); }
    void LoadAppOpenAd() override { note("load app open"); }
    void LoadRewardedAd() override { note("load rewarded"); }
    void LoadRewardedInterstitialAd() override { note("load rewarded interstitial"); }

  private:
    // Records before answering, so the log holds what was asked for and not what succeeded.
    bool note(std::string what) {
        calls.push_back(std::move(what));
        return ready;
    }
};

// One run of the game as far as the facade sees it: the store, the system's
// link opener (headless: links become events), the rating prompt, maybe an ad
// service, and the facade itself once wake() is called.
struct Rig {
    // Declared first, so it is destroyed last, after the destructor body has cleared the static
    // pointers. The pointers below refer to services and components made through this world, and
    // Rig deletes none of them.
    World world;
    SettingsStore* store;
    RatingPrompt* prompt;
    // Stays null for Rig(false), so tests that can run without a service must check it before
    // reading `calls`.
    FakeAdService* service = nullptr;
    // The first facade passed through wake(). It stays null in tests that build their facade by
    // hand.
    Ads* ads = nullptr;

    // The fake becomes AdmobScript::instance before any facade exists, so even the preloads a
    // facade asks for while waking land in `calls`.
    explicit Rig(bool with_service = true) {
        register_ads_once();
        world.trace().set_capture(true);
        store = &world.add_service<SettingsStore>(world);
        world.add_service<System>(world);
        prompt = &world.add_service<RatingPrompt>();
        if (with_service) {
            service = world.create_object("AdService")->add_component<FakeAdService>();
            AdmobScript::instance = service;
        }
    }
    // Both pointers are static and outlive the Rig. Left set, Ads::Calling would point at a facade
    // of a destroyed world, and the facade of the next Rig would count as a second one that
    // neither registers nor writes the banner kind.
    ~Rig() {
        Ads::Calling = nullptr;
        AdmobScript::instance = nullptr;
    }

    // A facade configured as a scene would, woken up and through its first frame.
    Ads* wake(APKFor target = APKFor::Android, BannerType banner = BannerType::Banner,
              const char* name = "Ads") {
        // The object is created unborn because waking acts on the two fields set below: the banner
        // kind is stored from defaultBannerType and the store target is taken from apkFor. Setting
        // them after bring_to_life() would be too late.
        Object* o = world.create_unborn(name);
        Ads* a = o->add_component<Ads>();
        a->apkFor = target;
        a->defaultBannerType = banner;
        world.bring_to_life(o);
        // PathOnStore is still empty after bring_to_life() and is filled in during this first
        // frame, so callers get a facade whose store links are usable.
        world.frame(kFrame);
        // A later wake() returns its own facade but leaves `ads` on the first one.
        if (!ads) ads = a;
        // A second wake() in the same test also empties what was recorded before it.
        if (service) service->calls.clear();  // the preloads are tested on their own
        return a;
    }
    // Adding 0.5 rounds to the nearest frame. Without it a quotient that comes out just under 120
    // in float would be cut to 119 frames.
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5f); ++i) world.frame(kFrame);
    }
    // Returns the links opened since the Rig was built, in order; nothing clears them between
    // calls. It depends on the constructor having turned trace capture on.
    std::vector<std::string> urls() {
        std::vector<std::string> out;
        for (auto& e : world.trace().of_kind("url")) out.push_back(e["url"]);
        return out;
    }
    std::string app_id() const { return world.service<System>()->app_id; }
};

TEST(AdsFacade, InterstitialPlacementHonoursAdsRemovedAndTheStore) {
    struct Case {
        const char* what;
        int adspurchased;  // -1: the key is absent
        APKFor target;
        bool shown;
    } cases[] = {
        {"fresh install, Google Play", -1, APKFor::Android, true},
        {"flag stored as 0", 0, APKFor::Android, true},
        {"ads removed", 1, APKFor::Android, false},
        {"any nonzero value removes ads", -3, APKFor::Android, false},
        {"Amazon build", -1, APKFor::Amazon, false},
        {"Amazon build, ads removed", 1, APKFor::Amazon, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // Because -1 means "do not write the key", the row for a negative stored value uses -3.
        if (c.adspurchased != -1) rig.store->set_int(keys::kAdsPurchased, c.adspurchased);
        rig.wake(c.target)->ShowAds();
        EXPECT_EQ(rig.service->calls, c.shown ? Calls{"interstitial"} : Calls{});
        // The placement asks, it never waits: an ad that is not ready changes nothing.
        rig.service->ready = false;
        // The record is not cleared between the two calls, so a shown case ends with two entries,
        // the accepted request and the refused one, while a suppressed case still has none.
        rig.ads->ShowAds();
        EXPECT_EQ(rig.service->calls.size(), c.shown ? 2u : 0u);
    }
}

TEST(AdsFacade, RemoveAdsStopsInterstitialsForGoodButNotTheOtherFormats) {
    // The process id keeps test processes that run at the same time out of each other's store
    // folder.
    std::string dir = ::testing::TempDir() + "zd_ads_removed_" + std::to_string(::getpid());
    {
        // The inner block ends this run before next_run is built, so the statics are cleared and
        // the purchase can reach the second facade only through what the store kept in `dir`.
        Rig rig;
        ASSERT_TRUE(rig.store->open(dir));
        rig.wake()->RemoveAds();
        EXPECT_EQ(rig.store->get_int(keys::kAdsPurchased), 1);
        rig.ads->ShowAds();
        EXPECT_TRUE(rig.ads->ShowRewardedAd());
        EXPECT_TRUE(rig.ads->ShowInterstitialRewardedAd());
        EXPECT_TRUE(rig.ads->AdOpenAd());
        EXPECT_TRUE(rig.ads->ShowTopBanner());
        // ShowAds() was called first yet leaves no entry, while the four direct requests after it
        // all go through. The purchase flag therefore gates the ShowAds() placement and not these
        // formats.
        EXPECT_EQ(rig.service->calls,
                  (Calls{"rewarded", "rewarded interstitial", "app open", "standard top"}));
    }
    Rig next_run;
    ASSERT_TRUE(next_run.store->open(dir));
    // RemoveAds() is not called in this run; the flag read from the reopened store has to be
    // enough to keep the interstitial away.
    next_run.wake()->ShowAds();
    EXPECT_TRUE(next_run.service->calls.empty());
}

TEST(AdsFacade, DefaultBannerTypeIsStoredAsTheBannerKindEachTimeAFacadeRegisters) {
    struct Case {
        BannerType configured;
        int stored_before;
        int stored;
    } cases[] = {
        {BannerType::Banner, 0, keys::kBannerStandard},
        {BannerType::SmartBanner, 0, keys::kBannerSmart},
        {BannerType::Banner, keys::kBannerSmart,
         keys::kBannerStandard},                                 // mirrors the build, not history
        {static_cast<BannerType>(5), keys::kBannerStandard, 0},  // no such type: no banner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.configured));
        Rig rig;
        // Written before waking, since waking is what overwrites it. In the third row the smart
        // kind turns into the standard one, and in the last row the standard kind turns into 0.
        rig.store->set_int(keys::kBanner, c.stored_before);
        rig.wake(APKFor::Android, c.configured);
        EXPECT_EQ(rig.store->get_int(keys::kBanner), c.stored);
        EXPECT_EQ(rig.ads->Banner(), c.stored);
    }
}

TEST(AdsFacade, ShowTopBannerFollowsTheStoredKind) {
    struct Case {
        int banner;  // "banner" as stored after the facade woke
        bool with_service;
        bool result;
        Calls asked;
    } cases[] = {
        {keys::kBannerStandard, true, true, {"standard top"}},
        {keys::kBannerSmart, true, true, {"smart top"}},
        {0, true, false, {}},
        {3, true, false, {}},
        {-1, true, false, {}},
        {keys::kBannerStandard, false, false, {}},  // no ad service yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banner);
        Rig rig(c.with_service);
        rig.wake();
        // Has to follow wake(), which stores the kind of the default banner type and would
        // overwrite a value set earlier.
        rig.store->set_int(keys::kBanner, c.banner);
        EXPECT_EQ(rig.ads->ShowTopBanner(), c.result);
        // In the row without a service there is no record to compare, so only the false result is
        // checked.
        if (rig.service) {
            EXPECT_EQ(rig.service->calls, c.asked);
        }
    }
}

TEST(AdsFacade, StoreLinksFollowTheBuildTarget) {
    struct Case {
        APKFor target;
        std::string prefix;
        std::string more_games;  // empty: the application's own store page
    } cases[] = {
        {APKFor::Android, AdIds::PlayStorePrefix(), AdIds::MoreGamesURL()},
        {APKFor::Amazon, AdIds::AmazonStorePrefix(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        Rig rig;
        // Built by hand because Rig::wake() runs a frame before it returns, and the empty
        // PathOnStore checked below exists only before that frame.
        Object* o = rig.world.create_unborn("Ads");
        Ads* ads = o->add_component<Ads>();
        ads->apkFor = c.target;
        rig.world.bring_to_life(o);
        EXPECT_EQ(ads->PathOnStore, "") << "no prefix before the facade first becomes active";
        rig.world.frame(kFrame);
        ASSERT_EQ(Ads::Calling, ads);
        EXPECT_EQ(ads->AmazonBuild, c.target == APKFor::Amazon);
        EXPECT_EQ(ads->PathOnStore, c.prefix);
        // A store link is the target's prefix followed directly by the application id, with
        // nothing put in between.
        std::string app_link = c.prefix + rig.app_id();
        ads->Show_Rating();
        ads->More_Games();
        ads->ShowPrivacyDocument();
        // The links appear in the order of the three calls. For Amazon the first two are equal,
        // since More_Games() opens the application's own page there; for Android the second is the
        // separate more-games link.
        EXPECT_EQ(rig.urls(), (std::vector<std::string>{
                                  app_link, c.more_games.empty() ? app_link : c.more_games,
                                  AdIds::PrivacyURL()}));
    }
}

TEST(AdsFacade, ASecondFacadeNeitherRegistersNorWritesTheBannerKind) {
    Rig rig;
    Ads* first = rig.wake(APKFor::Android, BannerType::SmartBanner);
    // Target and banner type both differ from the first facade's, so either one taking effect
    // would show in the checks below. The other name lets each object be found by its path.
    Ads* second = rig.wake(APKFor::Amazon, BannerType::Banner, "Ads2");
    EXPECT_EQ(Ads::Calling, first);
    EXPECT_FALSE(second->AmazonBuild);
    EXPECT_EQ(rig.store->get_int(keys::kBanner), keys::kBannerSmart);
    // Its first-active steps still run: the Google Play prefix, as AmazonBuild is false.
    EXPECT_EQ(second->PathOnStore, AdIds::PlayStorePrefix());
    // Only the object of the registered facade is made persistent.
    EXPECT_TRUE(rig.world.find("/Ads")->persistent());
    EXPECT_FALSE(rig.world.find("/Ads2")->persistent());
}

TEST(AdsFacade, WithoutAnAdServiceForwardingDoesNothingAndBoolsAreFalse) {
    // With false, AdmobScript::instance stays null, which is the state each forwarding method
    // below has to cope with.
    Rig rig(false);
    Ads* ads = rig.wake();
    ads->ShowAds();
    EXPECT_FALSE(ads->ShowInterstitial());
    EXPECT_FALSE(ads->ShowRewardedAd());
    EXPECT_FALSE(ads->ShowInterstitialRewardedAd());
    EXPECT_FALSE(ads->AdOpenAd());
    EXPECT_FALSE(ads->ShowTopBanner());
    EXPECT_FALSE(ads->ShowBanner(Size::Smart, Position::Top));
    EXPECT_FALSE(ads->ShowCustomBanner());
    // These calls return nothing, so for them the test only requires that they come back without a
    // service to call.
    ads->HideBanner();
    ads->HideCustomBanner();
    ads->HideGivenBanner(BannerType::SmartBanner);
    EXPECT_TRUE(rig.urls().empty());
}

TEST(AdsFacade, ForwardingWithAnAdService) {
    Rig rig;
    Ads* ads = rig.wake();
    // A service that refuses tells two kinds of method apart. ShowInterstitial() and
    // ShowRewardedAd() pass the refusal on as false, while AdOpenAd(), ShowBanner() and
    // ShowCustomBanner() report true once the request has been handed over.
    rig.service->ready = false;
    EXPECT_FALSE(ads->ShowInterstitial());
    EXPECT_FALSE(ads->ShowRewardedAd());
    EXPECT_TRUE(ads->AdOpenAd()) << "the app-open placement always reports true";
    EXPECT_TRUE(ads->ShowBanner(Size::Smart, Position::Top));
    EXPECT_TRUE(ads->ShowCustomBanner());
    // Both banner types end in the same "hide banner" request, which is why it is expected twice;
    // the custom banner has a request of its own.
    ads->HideGivenBanner(BannerType::Banner);
    ads->HideGivenBanner(BannerType::SmartBanner);
    ads->HideCustomBanner();
    EXPECT_EQ(rig.service->calls,
              (Calls{"interstitial", "rewarded", "app open", "smart top", "custom banner",
                     "hide banner", "hide banner", "hide custom banner"}));
}

TEST(AdsFacade, WakingPreloadsEveryFormatInOrder) {
    Rig rig;
    // Rig::wake() is avoided here because it clears the very calls this test is about.
    Object* o = rig.world.create_object("Ads");
    o->add_component<Ads>();
    rig.world.frame(kFrame);
    // Equality on the whole list fixes the order and also rules out any show request during
    // waking.
    EXPECT_EQ(rig.service->calls, (Calls{"load interstitial", "load app open", "load rewarded",
                                         "load rewarded interstitial"}));
}

TEST(AdsFacade, RatePromptComesAfterTwoAndAHalfSecondsAndEveryAnswerIsLogged) {
    struct Case {
        RateOutcome answer;
        const char* line;
        bool opens_link;
    } cases[] = {
        {RateOutcome::Rated, "Rate Button pressed", true},
        {RateOutcome::Remind, "Remind Button pressed", false},
        {RateOutcome::Declined, "Declined Button pressed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> logged;
        // Installed before the Rig, so lines logged during setup would be caught too; the
        // comparison with a single line below therefore also shows that nothing else was logged.
        // The sink refers to `logged`, which is local to this pass of the loop, so it is removed
        // before the pass ends.
        int sink = add_log_sink([&](LogLevel, std::string_view l) { logged.emplace_back(l); });
        set_log_echo(false);
        Rig rig;
        // Sends the prompt's link through System, where it turns into the "url" event that
        // rig.urls() reads.
        rig.prompt->set_link_opener(
            [&](const std::string& url) { rig.world.service<System>()->open_url(url); });
        Ads* ads = rig.wake();
        // wake() has already run one frame, so 121 frames or about 2.42 s have passed at the first
        // check and 131 or about 2.62 s at the second. The prompt has to open between the two.
        rig.seconds(2.4f);
        EXPECT_FALSE(rig.prompt->is_open());
        rig.seconds(0.2f);
        ASSERT_TRUE(rig.prompt->is_open());
        EXPECT_EQ(rig.prompt->title(), "Like this game?");
        EXPECT_EQ(rig.prompt->message(),
                  "Please take a moment to rate it. Thanks for your support!");
        // The prompt gets the same link that Show_Rating() opens, prefix plus application id.
        EXPECT_EQ(rig.prompt->app_link(), ads->PathOnStore + rig.app_id());
        rig.prompt->answer(c.answer);
        EXPECT_EQ(logged, std::vector<std::string>{c.line});
        EXPECT_EQ(rig.urls(), c.opens_link ? std::vector<std::string>{rig.prompt->app_link()}
                                           : std::vector<std::string>{});
        // A disabled facade no longer hears the prompt.
        ads->set_enabled(false);
        // The prompt is a service separate from the facade, so it can still be shown and answered.
        // The count staying at 1 shows that the facade wrote no second line.
        rig.prompt->show("t", "m", "https://example.org/");
        rig.prompt->answer(c.answer);
        EXPECT_EQ(logged.size(), 1u);
        remove_log_sink(sink);
        set_log_echo(true);
    }
}

TEST(AdIdsSettings, CheckNamesWhatIsWrong) {
    struct Case {
        const char* json;
        const char* problem;  // empty: well formed
    } cases[] = {
        {R"({"kind": "build_settings", "applicationId": "org.zooday.game", "ads": {"BannerId": "pub-1/22"}})",
         ""},
        {R"({"ads": {"InterstitialId": "pub-1"}})", "ad unit identifier"},
        {R"({"ads": {"RewardedId": "pub-1/2x"}})", "ad unit identifier"},
        {R"({"ads": {"AppOpenId": "/123"}})", "ad unit identifier"},
        {R"({"ads": {"PrivacyURL": "http://plain.example.org"}})", "https"},
        {R"({"ads": {"Banner": "pub-1/2"}})", "unknown key"},
        {R"({"playStorePrefix": "https://store.example.org/details"})", "must end with"},
        {R"({"applicationId": 7})", "must be a string"},
        {R"({"colour": "red"})", "unknown key"},
        {R"([1, 2])", "JSON object"},
        {R"({"consentTestDeviceId": "33BE2250-B5B2-4A7F-9E3C-8C1F6D2A0B11", "bannerKeyword": "zoo",
             "childSafety": {"childDirected": "true", "maxAdContentRating": "G",
                             "appOpenBeforeFirstMenu": false, "fullScreenCloseDelay": 5}})",
         ""},
        {R"({"consentTestDeviceId": "33BE2250-B5B2-4A7F-9E3C"})", "8-4-4-4-12"},
        {R"({"consentTestDeviceId": "33BE2250-B5B2-4A7F-9E3C-8C1F6D2A0B1Z"})", "8-4-4-4-12"},
        {R"({"childSafety": {"childDirected": "yes"}})", "childDirected"},
        {R"({"childSafety": {"maxAdContentRating": "R"}})", "maxAdContentRating"},
        {R"({"childSafety": {"fullScreenCloseDelay": -1}})", "fullScreenCloseDelay"},
        {R"({"childSafety": {"noAds": true}})", "unknown key"},
        // A children's build: the rest may only agree with it.
        {R"({"childSafety": {"forChildren": true, "fullScreenCloseDelay": 3}})", ""},
        {R"({"childSafety": {"forChildren": true, "childDirected": "true", "underAgeOfConsent": true,
                             "maxAdContentRating": "G", "appOpenBeforeFirstMenu": false}})",
         ""},
        {R"({"childSafety": {"forChildren": "yes"}})", "true or false"},
        {R"({"childSafety": {"forChildren": true, "childDirected": "unspecified"}})",
         "child-directed"},
        {R"({"childSafety": {"forChildren": true, "underAgeOfConsent": false}})", "age of consent"},
        {R"({"childSafety": {"forChildren": true, "maxAdContentRating": "PG"}})", "\"G\""},
        {R"({"childSafety": {"forChildren": true, "appOpenBeforeFirstMenu": true}})", "app-open"},
        {R"({"childSafety": {"forChildren": true, "fullScreenCloseDelay": 6}})", "at most 5 s"},
        {R"({"childSafety": {"forChildren": false, "fullScreenCloseDelay": 6}})", ""},
    };
    // Some rows only make sense together: a close delay of 3 passes with forChildren true and 6 is
    // refused, yet 6 passes when forChildren is false, so the limit belongs to the children's
    // setting and not to the delay itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string why = AdIds::check(nlohmann::json::parse(c.json));
        // The empty case needs its own branch: find("") succeeds at position 0 of any text, so the
        // substring check would accept whatever complaint came back.
        if (*c.problem == 0) {
            EXPECT_EQ(why, "");
        } else {
            // Only a fragment is looked for, so the message may be reworded around it; the full
            // text is printed when the fragment is absent.
            EXPECT_NE(why.find(c.problem), std::string::npos) << why;
        }
    }
}

// Build settings that are no file (a folder, a FIFO nobody writes to) keep
// the built-in values with one line, and never stop the start.
TEST(AdIdsSettings, ANameThatIsNoFileKeepsTheBuiltInValues) {
    std::string dir = ::testing::TempDir() + "zd_build_dir_" + std::to_string(::getpid());
    // build.json is itself created as a folder. Its parent comes into being with it, which the
    // FIFO on the next line needs.
    std::filesystem::create_directories(dir + "/build.json");
    // Opening a FIFO for reading normally blocks until a writer appears, so a load that simply
    // opened the path would hang the test and not fail it. mkfifo also fails on an existing name,
    // hence the process id in the folder and the removal at the end.
    ASSERT_EQ(::mkfifo((dir + "/fifo.json").c_str(), 0600), 0);
    // Read before any load, as the reference for showing that neither attempt changed the
    // settings.
    const std::string app_id = AdIds::ApplicationId();
    for (const char* name : {"/build.json", "/fifo.json"}) {
        // Under node (the browser build's tests) mkfifo makes a plain file.
        if (std::string(name) == "/fifo.json" && !std::filesystem::is_fifo(dir + name)) continue;
        std::vector<std::string> logged;
        set_log_echo(false);
        int sink = add_log_sink([&](LogLevel, std::string_view l) { logged.emplace_back(l); });
        AdIds::load(dir + name);
        remove_log_sink(sink);
        set_log_echo(true);
        // Stops the test here if the line is missing, because logged[0] is read next.
        ASSERT_EQ(logged.size(), 1u) << name;
        EXPECT_NE(logged[0].find(name), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find("not a file"), std::string::npos) << logged[0];
        EXPECT_EQ(AdIds::ApplicationId(), app_id);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zd::game
