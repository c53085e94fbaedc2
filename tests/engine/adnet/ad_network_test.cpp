// The simulated ad network: its configuration, repeatable outcomes, the
// lifecycle of a shown ad, callbacks from its worker thread, and where
// banners land on the screen.
#include "engine/adnet/ad_network.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/adnet/ad_views.h"

namespace zd::adnet {
namespace {

constexpr float kFrame = 1.0f / 60;

// A refused text is recorded as a failure but still yields the default configuration, so the test
// goes on without reading an empty optional.
AdConfig config_from(const char* text) {
    std::string error;
    auto c = parse_ad_config(nlohmann::json::parse(text), error);
    EXPECT_TRUE(c) << error;
    return c ? *c : AdConfig{};
}

// A world with the network as one of its services. net is a plain pointer to that service, to be
// used while the rig lives.
struct Rig {
    World world;
    AdNetwork* net;
    explicit Rig(AdConfig c = {}) {
        world.trace().set_capture(true);
        net = &world.add_service<AdNetwork>(world, std::move(c));
    }
    void seconds(double s) {
        // Time is stepped in frames and not slept. Adding 0.5 rounds to the nearest whole frame:
        // 0.1 s is 6 frames, 0.4 s is 24.
        for (int i = 0; i < int(s / kFrame + 0.5); ++i) world.frame(kFrame);
    }
    // Picks the traced events of one call, in order, as format and result, for instance "rewarded
    // closed by itself".
    std::vector<std::string> results(const char* call) {
        std::vector<std::string> out;
        for (auto& e : world.trace().of_kind("adnet"))
            if (e["call"] == call)
                out.push_back(e["format"].get<std::string>() + " " +
                              e["result"].get<std::string>());
        return out;
    }
};

TEST(AdConfig, RejectsWhatItCannotMeanAndLetsFormatsOverrideAll) {
    // In turn: an unknown key, a fill above 1, an unknown format, a negative latency, text and
    // then a number where a bool belongs, and a root that is not an object.
    const char* bad[] = {
        R"({"fil": 1})",
        R"({"formats": {"interstitial": {"fill": 1.5}}})",
        R"({"formats": {"video": {}}})",
        R"({"formats": {"banner": {"latency": -1}}})",
        R"({"worker_thread": "yes"})",
        R"({"consent": {"required": 1}})",
        R"([1, 2])",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(parse_ad_config(nlohmann::json::parse(text), error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    AdConfig c =
        config_from(R"({"_": "comment", "formats": {"all": {"fill": 0, "error_text": "Offline."},
                                  "app_open": {"fill": 1}}})");
    // Settings under "all" reach the formats in common, and a format's own entry replaces just the
    // keys it gives: app_open takes back its fill but keeps the common error text.
    EXPECT_EQ(c.of(AdFormat::Interstitial).fill, 0);
    EXPECT_EQ(c.of(AdFormat::Interstitial).error_text, "Offline.");
    EXPECT_EQ(c.of(AdFormat::AppOpen).fill, 1);
    EXPECT_EQ(c.of(AdFormat::AppOpen).error_text, "Offline.");

    std::string error;
    AdConfig missing = load_ad_config("/nonexistent/adnet.json", error);
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    EXPECT_EQ(missing.of(AdFormat::Banner).fill, 1.0);
}

TEST(AdConfig, NumbersOutOfRangeAreErrorsNamingTheirKey) {
    // Some numbers sit just past an edge, others well past it: -2147483649 is one below the
    // smallest 32-bit integer, 9223372036854775808 one above the largest signed 64-bit one, and
    // 1099511627776 is 2 to the 40th. A parser that narrowed them silently would accept a
    // different number.
    struct Case {
        const char* text;
        const char* named;  // in the error
    } cases[] = {
        {R"({"formats": {"banner": {"error_code": 1099511627776}}})", "formats.banner.error_code"},
        {R"({"formats": {"all": {"error_code": -2147483649}}})", "formats.all.error_code"},
        {R"({"seed": -1})", "seed"},
        {R"({"paid": {"micros": -1}})", "paid.micros"},
        {R"({"paid": {"micros": 9223372036854775808}})", "paid.micros"},
        {R"({"reward": {"amount": -10}})", "reward.amount"},
        {R"({"headless_close_after": -0.5})", "headless_close_after"},
        {R"({"consent": {"latency": -1}})", "consent.latency"},
        {R"({"consent": {"answer_after": -1}})", "consent.answer_after"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_ad_config(nlohmann::json::parse(c.text), error)) << c.text;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.text << ": " << error;
    }
    // The edges of each range are taken.
    AdConfig edges = config_from(R"({"seed": 18446744073709551615, "paid": {"micros": 0},
                                     "formats": {"banner": {"error_code": -2147483648}},
                                     "reward": {"amount": 0}, "headless_close_after": 0})");
    // The largest unsigned 64-bit value has to arrive digit for digit; a detour through double
    // would round it to 2 to the 64th.
    EXPECT_EQ(edges.seed, 18446744073709551615ull);
    EXPECT_EQ(edges.of(AdFormat::Banner).error_code, -2147483648);
}

// Whatever lies under the configuration's name, the network runs on its
// defaults with one sentence saying why; nothing waits for a writer.
TEST(AdConfig, OnlyARegularFileOfSensibleSizeIsRead) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zd-adnet-XXXXXX").string();
    std::filesystem::path dir = mkdtemp(tmpl.data());
    std::filesystem::create_directory(dir / "folder.json");
    // Nothing here writes to this FIFO, so a plain blocking open of it for reading would hang the
    // test.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    {
        std::ofstream big(dir / "big.json");
        // Valid JSON whose padding alone is as long as the limit; the nine characters around it
        // push the file over, so its size is the one reason to refuse it.
        big << "{\"_\": \"" << std::string(kMaxAdConfigBytes, 'x') << "\"}";
        // 0.25 differs from the default of 1.0, which tells a file that was read from one that was
        // ignored.
        std::ofstream(dir / "ok.json") << R"({"formats": {"all": {"fill": 0.25}}})";
    }
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {
        {"folder.json", "is a folder"},     {"fifo.json", "FIFO"}, {"big.json", "beyond the limit"},
        {"missing.json", "does not exist"}, {"ok.json", ""},
    };
    for (const Case& c : cases) {
        // Under node (the browser build's tests) mkfifo makes a plain file.
        if (c.name == std::string("fifo.json") && !std::filesystem::is_fifo(dir / c.name)) continue;
        std::string error;
        AdConfig got = load_ad_config((dir / c.name).string(), error);
        if (*c.error == 0) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(got.of(AdFormat::Rewarded).fill, 0.25);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
            EXPECT_NE(error.find(c.name), std::string::npos) << error;
            EXPECT_EQ(got.of(AdFormat::Rewarded).fill, 1.0);
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(AdNetwork, OutcomesRepeatForASeedAndArriveAfterTheirLatency) {
    auto run = [](std::uint64_t seed) {
        AdConfig c = config_from(R"({"formats": {"all": {"fill": 0.5, "latency": 0.5}}})");
        c.seed = seed;
        Rig rig(c);
        std::string got;
        // With a fill of 0.5, 24 loads give a string of ads and errors long enough that two seeds
        // are very unlikely to agree by chance.
        for (int i = 0; i < 24; ++i)
            rig.net->load(AdFormat::Interstitial, "pub-1/2", {},
                          [&](AdHandle ad, std::optional<AdError> e) {
                              EXPECT_NE(ad == nullptr, !e.has_value());
                              got += ad ? 'A' : 'e';
                          });
        // 0.4 s stops short of the 0.5 s latency; the next 0.2 s goes past it, and by then all the
        // loads must have answered.
        rig.seconds(0.4);
        EXPECT_TRUE(got.empty()) << "answered before the latency";
        rig.seconds(0.2);
        EXPECT_EQ(got.size(), 24u);
        return got;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST(AdNetwork, AShownAdOpensPaysRewardsAndClosesByItselfHeadless) {
    AdConfig c;
    c.headless_close_after = 1.0;
    c.paid_micros = 2500;
    c.currency = "EUR";
    Rig rig(c);
    AdHandle ad;
    rig.net->load(AdFormat::Rewarded, "pub-1/4", {},
                  [&](AdHandle a, std::optional<AdError>) { ad = a; });
    rig.seconds(0.1);
    ASSERT_TRUE(ad && ad->can_show());
    std::vector<std::string> seen;
    // The callbacks are set between the load and show(), because opened, impression and paid are
    // expected before show() returns.
    ad->opened = [&] { seen.push_back("opened"); };
    ad->impression = [&] { seen.push_back("impression"); };
    ad->paid = [&](AdValue v) {
        seen.push_back("paid " + std::to_string(v.micros) + " " + v.currency);
    };
    ad->closed = [&] { seen.push_back("closed"); };
    ad->show([&](Reward r) { seen.push_back("reward " + r.type); });
    EXPECT_EQ(seen, (std::vector<std::string>{"opened", "impression", "paid 2500 EUR"}));
    EXPECT_FALSE(ad->can_show()) << "an ad shows once";
    ASSERT_NE(rig.net->showing(), nullptr);
    // Its holder may let go of it while it is on screen.
    ad->destroy();
    ad.reset();
    // 1.1 s passes the headless close at 1.0 s. The test holds no handle any more, yet the reward
    // and then closed must still reach the callbacks set earlier.
    rig.seconds(1.1);
    EXPECT_EQ(rig.net->showing(), nullptr);
    EXPECT_EQ(seen.back(), "closed");
    EXPECT_EQ(seen[seen.size() - 2], "reward coins");
    EXPECT_EQ(rig.results("close"), (std::vector<std::string>{"rewarded closed by itself"}));
}

// The pause option holds the game's play while a full-screen ad covers it
// (and only then); the consent form holds it whatever the option.
TEST(AdNetwork, AnAdHoldsPlayWhileItCoversTheGameWhenThePauseOptionIsOn) {
    for (bool option : {false, true}) {
        SCOPED_TRACE(option);
        AdConfig c;
        c.headless_close_after = 1.0;
        Rig rig(c);
        rig.net->set_ios_app_pause_on_background(option);
        AdHandle ad;
        rig.net->load(AdFormat::Interstitial, "pub-1/3", {},
                      [&](AdHandle a, std::optional<AdError>) { ad = a; });
        rig.seconds(0.1);
        ASSERT_TRUE(ad);
        const double game = rig.world.time().game;
        ad->show();
        EXPECT_EQ(rig.world.held(), option);
        rig.seconds(0.5);
        // Held play leaves game time where it was; otherwise it advances by the 30 frames just
        // run.
        EXPECT_NEAR(rig.world.time().game - game, option ? 0.0 : 0.5, 1e-3);
        // Together with the 0.5 s above this passes the close at 1.0 s. That clock must keep
        // running while the world is held, or the ad would never let go.
        rig.seconds(0.6);  // closed by itself on the network's clock
        EXPECT_EQ(rig.net->showing(), nullptr);
        EXPECT_FALSE(rig.world.held());
    }
    AdConfig c;
    c.consent_required = true;
    c.consent_answer_after = 0;
    Rig rig(c);
    // The form can be loaded only after this update has been answered, hence the frames run
    // between the two calls.
    rig.net->update_consent_info({}, [](std::optional<FormError>) {});
    rig.seconds(0.1);
    ConsentFormHandle form;
    rig.net->load_consent_form([&](ConsentFormHandle f, std::optional<FormError>) { form = f; });
    rig.seconds(0.1);
    ASSERT_TRUE(form);
    form->show({});
    EXPECT_TRUE(rig.world.held());
    rig.net->answer_consent(true);
    EXPECT_FALSE(rig.world.held());
}

TEST(AdNetwork, ShowsFailWhenConfiguredOrWhileAnotherAdIsOnScreen) {
    AdConfig c = config_from(
        R"({"headless_close_after": 0, "formats": {"interstitial": {"show_failure": 1}}})");
    Rig rig(c);
    AdHandle inter, open;
    rig.net->load(AdFormat::Interstitial, "pub-1/3", {},
                  [&](AdHandle a, std::optional<AdError>) { inter = a; });
    rig.net->load(AdFormat::AppOpen, "pub-1/6", {},
                  [&](AdHandle a, std::optional<AdError>) { open = a; });
    rig.seconds(0.1);
    std::string failed;
    inter->failed_to_show = [&](AdError e) { failed = e.message; };
    inter->show();
    EXPECT_EQ(failed, "The ad could not be shown.");
    EXPECT_EQ(rig.net->showing(), nullptr);

    open->show();
    ASSERT_NE(rig.net->showing(), nullptr);
    // Too early: the ad must stay up until close_delay() has passed. The same call succeeds below
    // once the time has run.
    rig.net->close_showing();
    EXPECT_NE(rig.net->showing(), nullptr) << "closed before the close delay";
    rig.seconds(rig.net->close_delay() + 0.1);
    EXPECT_NE(rig.net->showing(), nullptr) << "headless_close_after 0: stays until closed";
    rig.net->close_showing();
    EXPECT_EQ(rig.net->showing(), nullptr);
}

TEST(AdNetwork, WorkerCallbacksRunOffTheMainThreadAndPostedJobsRunOnIt) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build has one thread: its network runs without the worker";
#endif
    AdConfig c;
    c.worker_thread = true;
    Rig rig(c);
    // Counted on the network's worker, hence atomic; handled needs no such care because it changes
    // just in jobs posted back to the main thread.
    std::atomic<int> off_main{0};
    std::thread::id main = std::this_thread::get_id();
    int handled = 0;  // main thread only
    for (int i = 0; i < 3; ++i)
        rig.net->load(AdFormat::Interstitial, "pub-1/3", {},
                      [&, net = rig.net](AdHandle, std::optional<AdError>) {
                          if (std::this_thread::get_id() != main) ++off_main;
                          net->run_on_main_thread([&] {
                              EXPECT_EQ(std::this_thread::get_id(), main);
                              ++handled;
                          });
                      });
    rig.seconds(0.2);
    EXPECT_EQ(off_main.load(), 3);
    EXPECT_EQ(handled, 3);
}

TEST(AdNetwork, ConsentFormIsShownOnlyOnceTheInformationIsUpToDate) {
    AdConfig c;
    c.consent_required = true;
    c.consent_answer_after = 0;
    Rig rig(c);
    std::optional<FormError> load_error;
    // Without an update first, loading must answer with an error and no form.
    rig.net->load_consent_form([&](ConsentFormHandle f, std::optional<FormError> e) {
        EXPECT_FALSE(f);
        load_error = e;
    });
    rig.seconds(0.1);
    ASSERT_TRUE(load_error) << "a form before the information update";

    bool updated = false;
    // The flag is set just when the callback brings no error, so a failed update can't pass for a
    // good one; answered works the same way below.
    rig.net->update_consent_info({}, [&](std::optional<FormError> e) { updated = !e; });
    rig.seconds(0.1);
    ASSERT_TRUE(updated);
    EXPECT_TRUE(rig.net->is_consent_form_available());
    EXPECT_EQ(rig.net->consent_status(), ConsentStatus::Required);
    ConsentFormHandle form;
    rig.net->load_consent_form([&](ConsentFormHandle f, std::optional<FormError>) { form = f; });
    rig.seconds(0.1);
    ASSERT_TRUE(form);
    bool answered = false;
    form->show([&](std::optional<FormError> e) { answered = !e; });
    EXPECT_TRUE(rig.net->consent_form_open());
    rig.seconds(2);
    EXPECT_FALSE(answered) << "answer_after 0: waits for the player";
    rig.net->answer_consent(false);
    EXPECT_TRUE(answered);
    // Even a refusal ends in Obtained: the status says that the player has answered, not what the
    // answer was.
    EXPECT_EQ(rig.net->consent_status(), ConsentStatus::Obtained);
}

TEST(AdViews, BannersLandAtTheirSizeAndPosition) {
    World world;
    world.trace().set_capture(true);
    AdNetwork net(world, {});
    // At 1.5 pixels per dp the standard 320 by 50 banner is 480 by 75 pixels: centred, x is (1280
    // - 480) / 2 = 400, and at the bottom y is 720 - 75 = 645. A smart banner spans the full
    // width. The last case gives a position in place of an anchor: 720 / 13 is integer division,
    // 55, and 5 and 55 come out as pixels, unscaled.
    struct Case {
        BannerHandle banner;
        PixelRect at;  // on 1280 x 720 at 1.5 pixels per dp
    } cases[] = {
        {net.create_banner("pub-1/1", AdSize::banner(), AdPosition::Top), {400, 0, 480, 75}},
        {net.create_banner("pub-1/1", AdSize::banner(), AdPosition::Bottom), {400, 645, 480, 75}},
        {net.create_banner("pub-1/1", AdSize::smart(), AdPosition::Top), {0, 0, 1280, 75}},
        {net.create_banner("pub-1/1", AdSize::medium_rectangle(), 5, 720 / 13), {5, 55, 450, 375}},
    };
    for (const Case& c : cases) {
        PixelRect r = banner_rect(*c.banner, 1280, 720, 1.5f);
        EXPECT_FLOAT_EQ(r.x, c.at.x);
        EXPECT_FLOAT_EQ(r.y, c.at.y);
        EXPECT_FLOAT_EQ(r.w, c.at.w);
        EXPECT_FLOAT_EQ(r.h, c.at.h);
    }
}

}  // namespace
}  // namespace zd::adnet
