/*
 * Runs the game's ads against an AdNetwork service: banners, three kinds of full-screen ad and the
 * app-open ad. One AdmobScript stays as the class-wide instance. It configures and starts the
 * network; its load methods keep the handle that arrives in a callback and attach event handlers
 * to it, and the matching show method uses it later. CanShowAppOpen links the kinds: an opening ad
 * lowers it, and a return to the foreground shows an app-open ad only while it is up. Reloads are
 * chained by name through invoke.
 */
#include "game/ads/AdmobScript.h"

#include <sstream>

#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/io/read_file.h"
#include "engine/scene/scene_manager.h"
#include "engine/system/system.h"
#include "engine/trace/log.h"
#include "game/ads/AdIds.h"
#include "game/ads/main_thread.h"

namespace zd::game {

using adnet::AdError;
using adnet::AdFormat;
using adnet::AdHandle;
using adnet::AdRequest;

AdmobScript* AdmobScript::instance = nullptr;
AdHandle AdmobScript::rewardedAd;

namespace {

adnet::AdSize sdk_size(AdmobScript::BannerSize s) {
    switch (s) {
        case AdmobScript::BannerSize::Smart:
            return adnet::AdSize::smart();
        case AdmobScript::BannerSize::MediumRectangle:
            return adnet::AdSize::medium_rectangle();
        case AdmobScript::BannerSize::Standard:
            break;
    }
    return adnet::AdSize::banner();
}

adnet::AdPosition sdk_position(AdmobScript::BannerPosition p) {
    return p == AdmobScript::BannerPosition::Bottom ? adnet::AdPosition::Bottom
                                                    : adnet::AdPosition::Top;
}

AdRequest keyword_request() {
    return AdRequest{{AdIds::BannerKeyword()}};
}

// For the log: the network's words are its own, of any length and any bytes.
std::string error_text(const std::optional<AdError>& e) {
    return e ? printable(e->to_string(), 300) : std::string();
}

// The stream's default format drops trailing zeros: 10.0 is logged as 10, where std::to_string
// would give 10.000000.
std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// std::tm counts years from 1900 and months from 0, so year 2024 becomes 124 and month 3 becomes
// 2. mktime then reads the fields as local time.
std::time_t to_time(const LocalTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // A negative value lets mktime work out whether summer time applies; 0 would claim standard
    // time and could put summer readings an hour off.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace

// The interstitial unit is taken here, while the other units are read from AdIds at each request.
// AdIds::load therefore has to run before this object is built for the file's interstitial unit to
// count.
AdmobScript::AdmobScript() : _adUnitId(AdIds::InterstitialId()) {}

// SetAppOpenTrue, LoadInterstitialAd, LoadRewardedAd and LoadRewardedInterstitialAd are also
// passed to invoke as text, so renaming one here means renaming it there. The lambdas wrap methods
// that return bool and drop the result.
void AdmobScript::describe(ClassBuilder<AdmobScript>& c) {
    c.field("CanShowAppOpen", &AdmobScript::CanShowAppOpen)
        .field("statusText", &AdmobScript::statusText)
        .field("_adUnitId", &AdmobScript::_adUnitId)
        .op("LoadInterstitialAd", &AdmobScript::LoadInterstitialAd)
        .op("LoadRewardedAd", &AdmobScript::LoadRewardedAd)
        .op("LoadRewardedInterstitialAd", &AdmobScript::LoadRewardedInterstitialAd)
        .op("LoadAppOpenAd", &AdmobScript::LoadAppOpenAd)
        .op("SetAppOpenTrue", &AdmobScript::SetAppOpenTrue)
        .op("ShowAppOpenAd", &AdmobScript::ShowAppOpenAd)
        .op("ShowBanner", &AdmobScript::ShowBanner)
        .op("HideBanner", &AdmobScript::HideBanner)
        .op("ShowCustomBanner", &AdmobScript::ShowCustomBanner)
        .op("HideCustomBanner", &AdmobScript::HideCustomBanner)
        .op("DestroyBanner", &AdmobScript::DestroyBanner)
        .op("DestroyCustomBanner", &AdmobScript::DestroyCustomBanner)
        .op("DestroyAllBanners", &AdmobScript::DestroyAllBanners)
        .op("DestroyInterstitialAd", &AdmobScript::DestroyInterstitialAd)
        .op("DestroyAppOpenAd", &AdmobScript::DestroyAppOpenAd)
        .op("OpenAdInspector", &AdmobScript::OpenAdInspector)
        .op("CleanSpace", &AdmobScript::CleanSpace)
        .op(
            "ShowInterstitialAd", +[](AdmobScript& a) { a.ShowInterstitialAd(); })
        .op(
            "ShowRewardedAd", +[](AdmobScript& a) { a.ShowRewardedAd(); })
        .op(
            "ShowRewardedInterstitialAd", +[](AdmobScript& a) { a.ShowRewardedInterstitialAd(); })
        .op(
            "RequestCustomBanner", +[](AdmobScript& a) { a.RequestCustomBanner(); });
}

adnet::AdNetwork* AdmobScript::network() const {
    return world().service<adnet::AdNetwork>();
}

std::time_t AdmobScript::now() const {
    const System* sys = world().service<System>();
    return to_time(sys ? sys->now() : local_time_now());
}

// --- creation and initialisation ---

void AdmobScript::on_created() {
    // A second copy destroys its own object and returns before mark_persistent, so it is neither
    // marked persistent nor registered as instance.
    if (instance && instance != this) {
        world().destroy(&object());
        return;
    }
    world().mark_persistent(&object());
    instance = this;
}

void AdmobScript::on_enabled() {
    if (instance != this) return;  // a duplicate on its way out
    if (adnet::AdNetwork* net = network())
        net->subscribe_app_state(on_main_thread<adnet::AppState>(
            *this, *net, [this](adnet::AppState s) { OnAppStateChanged(s); }));
}

void AdmobScript::on_first_active() {
    adnet::AdNetwork* net = network();
    if (!net) return;
    // The request configuration (the child-safety tags among it) and the
    // pause option are in place before the SDK starts, so that nothing it
    // does at start-up goes out untagged.
    net->set_ios_app_pause_on_background(true);
    const AdIds::Safety& safety = AdIds::safety();
    adnet::RequestConfiguration config;
    config.child_directed = safety.childDirected == "true"    ? adnet::ChildDirected::True
                            : safety.childDirected == "false" ? adnet::ChildDirected::False
                                                              : adnet::ChildDirected::Unspecified;
    config.max_ad_content_rating = safety.maxAdContentRating;
    config.test_device_ids = {"SIMULATOR"};
    net->set_request_configuration(config);
    net->initialize([] {});
    net->initialize(on_main_thread<>(*this, *net, [this] { HandleInitCompleteAction(); }));
}

void AdmobScript::HandleInitCompleteAction() {
    if (adnet::AdNetwork* net = network()) net->run_on_main_thread([] {});
}

// menu_seen_ is a latch: once Main_Menu has been the current scene it stays true, even after the
// player leaves, and the scene lookup stops. ShowAppOpenAd reads it in builds that hold early
// app-open ads back.
void AdmobScript::on_frame() {
    if (menu_seen_) return;
    if (const auto* scenes = world().service<SceneManager>();
        scenes && scenes->current_scene() == "Main_Menu")
        menu_seen_ = true;
}

void AdmobScript::on_destroyed() {
    // A duplicate being destroyed must not clear the surviving object's registration or its
    // rewarded ad.
    if (instance != this) return;
    instance = nullptr;
    // The class-wide slot must not outlive the network its ad came from.
    rewardedAd.reset();
}

// --- banners ---

bool AdmobScript::RequestBannerAd(BannerSize size, BannerPosition position) {
    if (bannerView) bannerView->destroy();
    return CreateNewBanner(size, position);
}

bool AdmobScript::CreateNewBanner(BannerSize size, BannerPosition position) {
    adnet::AdNetwork* net = network();
    if (!net) return true;
    bannerView = net->create_banner(AdIds::BannerId(), sdk_size(size), sdk_position(position));
    bannerView->load(keyword_request());
    banners.push_back(bannerView);
    return true;
}

bool AdmobScript::RequestCustomBanner() {
    adnet::AdNetwork* net = network();
    if (!net) return true;
    const Screen* screen = world().service<Screen>();
    // Without a Screen service the height counts as 720. The integer division below then gives 55,
    // and a height of 1080 gives 83.
    const int height = screen ? screen->height : 720;
    customBannerView =
        net->create_banner(AdIds::BannerId(), adnet::AdSize::medium_rectangle(), 5, height / 13);
    banners.push_back(customBannerView);
    customBannerView->load(keyword_request());
    return true;
}

void AdmobScript::ShowBanner() {
    if (bannerView) bannerView->show();
}
void AdmobScript::HideBanner() {
    if (bannerView) bannerView->hide();
}
void AdmobScript::ShowCustomBanner() {
    if (customBannerView) customBannerView->show();
}
void AdmobScript::HideCustomBanner() {
    if (customBannerView) customBannerView->hide();
}
void AdmobScript::DestroyBanner() {
    if (bannerView) bannerView->destroy();
}
void AdmobScript::DestroyCustomBanner() {
    if (customBannerView) customBannerView->destroy();
}
void AdmobScript::DestroyAllBanners() {
    for (auto& b : banners) b->destroy();
}

// --- interstitial, rewarded, rewarded interstitial ---

void AdmobScript::watch_full_screen(adnet::FullScreenAd& ad) {
    // The service must exist here, because network() is dereferenced. The callers are load
    // callbacks, set up only after their own null test.
    adnet::AdNetwork& net = *network();
    // While the ad covers the game, a return to the foreground must not put an app-open ad on top
    // of it; ShowAppOpenAd tests this flag.
    ad.opened = on_main_thread<>(*this, net, [this] { CanShowAppOpen = false; });
    // The flag comes back through invoke with 3.0 and not at once, so a foreground event arriving
    // together with the close still finds it down.
    ad.closed = on_main_thread<>(*this, net, [this] { invoke("SetAppOpenTrue", 3.0f); });
    ad.failed_to_show =
        on_main_thread<AdError>(*this, net, [this](AdError) { invoke("SetAppOpenTrue", 3.0f); });
}

void AdmobScript::LoadInterstitialAd() {
    // The held ad goes before the new request is made, so there is nothing to show until the
    // callback stores another. After a failed load the slot stays empty until a later load
    // succeeds.
    DestroyInterstitialAd();
    log_info("Loading the interstitial ad.");
    adnet::AdNetwork* net = network();
    if (!net) return;
    net->load(AdFormat::Interstitial, _adUnitId, {},
              on_main_thread<AdHandle, std::optional<AdError>>(
                  *this, *net, [this](AdHandle ad, std::optional<AdError> error) {
                      if (!ad || error) {
                          log_error("interstitial failed : " + error_text(error));
                          return;
                      }
                      log_info("Interstitial ad loaded with response : " + ad->response_info());
                      interstitialAd = ad;
                      watch_full_screen(*ad);
                  }));
}

bool AdmobScript::ShowInterstitialAd() {
    bool shown = false;
    if (interstitialAd && interstitialAd->can_show()) {
        log_info("Showing interstitial ad.");
        interstitialAd->show();
        shown = true;
    } else {
        log_error("Interstitial ad is not ready yet.");
    }
    // Queued on both branches, so a show that found no ad also leads to a fresh load. The returned
    // bool tells only whether show was called.
    invoke("LoadInterstitialAd", 1.0f);
    return shown;
}

void AdmobScript::DestroyInterstitialAd() {
    if (!interstitialAd) return;
    interstitialAd->destroy();
    interstitialAd.reset();
}

void AdmobScript::LoadRewardedAd() {
    if (rewardedAd) {
        rewardedAd->destroy();
        rewardedAd.reset();
    }
    adnet::AdNetwork* net = network();
    if (!net) return;
    net->load(AdFormat::Rewarded, AdIds::RewardedId(), {},
              on_main_thread<AdHandle, std::optional<AdError>>(
                  *this, *net, [this](AdHandle ad, std::optional<AdError> error) {
                      // A failure leaves the slot empty and logs nothing; ShowRewardedAd then
                      // falls back to the rewarded interstitial.
                      if (error || !ad) return;
                      rewardedAd = ad;
                      watch_full_screen(*ad);
                  }));
}

bool AdmobScript::ShowRewardedAd() {
    bool shown;
    adnet::AdNetwork* net = network();
    // net belongs in this test because the reward callback below dereferences it. When the
    // rewarded ad cannot be shown, the rewarded interstitial gets its chance and its result is
    // returned.
    if (rewardedAd && rewardedAd->can_show() && net) {
        rewardedAd->show(on_main_thread<adnet::Reward>(*this, *net, [](adnet::Reward r) {
            log_info("Rewarded ad rewarded the user. Type: " + r.type +
                     ", amount: " + number(r.amount) + ".");
        }));
        shown = true;
    } else {
        shown = ShowRewardedInterstitialAd();
    }
    invoke("LoadRewardedAd", 1.0f);
    return shown;
}

void AdmobScript::LoadRewardedInterstitialAd() {
    if (rewardedInterstitialAd) {
        rewardedInterstitialAd->destroy();
        rewardedInterstitialAd.reset();
    }
    log_info("Loading the rewarded interstitial ad.");
    adnet::AdNetwork* net = network();
    if (!net) return;
    net->load(AdFormat::RewardedInterstitial, AdIds::InterstitialRewardedId(), {},
              on_main_thread<AdHandle, std::optional<AdError>>(
                  *this, *net, [this](AdHandle ad, std::optional<AdError> error) {
                      if (!ad || error) {
                          log_error("rewarded interstitial ad failed to load an ad with error : " +
                                    error_text(error));
                          return;
                      }
                      rewardedInterstitialAd = ad;
                      watch_full_screen(*ad);
                  }));
}

bool AdmobScript::ShowRewardedInterstitialAd() {
    bool shown = false;
    if (rewardedInterstitialAd && rewardedInterstitialAd->can_show()) {
        // The reward callback is empty, and the returned bool means that the ad was started, not
        // that a reward was earned.
        rewardedInterstitialAd->show([](adnet::Reward) {});
        shown = true;
    }
    invoke("LoadRewardedInterstitialAd", 1.0f);
    return shown;
}

// --- app-open ---

bool AdmobScript::IsAppOpenAdAvailable() const {
    // Needs a held ad, the ad's own can_show and an unexpired time. The comparison is strict, so
    // at the expiry time itself the ad no longer counts.
    return appOpenAd && appOpenAd->can_show() && now() < appOpenExpireTime;
}

void AdmobScript::watch_app_open(adnet::FullScreenAd& ad) {
    adnet::AdNetwork& net = *network();
    ad.opened = on_main_thread<>(*this, net, [this] {
        log_info("App open ad opened.");
        CanShowAppOpen = false;
    });
    ad.closed = on_main_thread<>(*this, net, [this] {
        log_info("App open ad closed.");
        LoadAppOpenAd();
    });
    ad.impression =
        on_main_thread<>(*this, net, [] { log_info("App open ad recorded an impression."); });
    ad.clicked = on_main_thread<>(*this, net, [] { log_info("App open ad recorded a click."); });
    ad.failed_to_show = on_main_thread<AdError>(*this, net, [](AdError e) {
        log_info("App open ad failed to show with error: " + e.message);
    });
    ad.paid = on_main_thread<adnet::AdValue>(*this, net, [](adnet::AdValue v) {
        // The format's own text, closing parenthesis and all left as it is.
        log_info(std::string("App open ad received a paid event.") + " (currency: " + v.currency +
                 ", value: " + std::to_string(v.micros));
    });
}

void AdmobScript::LoadAppOpenAd() {
    // An ad still fit to show is kept, and no request is made. One that has expired or can no
    // longer be shown is destroyed before its replacement is requested.
    if (IsAppOpenAdAvailable()) return;
    DestroyAppOpenAd();
    adnet::AdNetwork* net = network();
    if (!net) return;
    net->load(AdFormat::AppOpen, AdIds::AppOpenId(), {},
              on_main_thread<AdHandle, std::optional<AdError>>(
                  *this, *net,
                  [this](AdHandle ad, std::optional<AdError> error) {
                      if (error) {
                          log_info("App open ad failed to load with error: " + error->message);
                          return;
                      }
                      if (!ad) {
                          log_info("App open ad failed to load.");
                          return;
                      }
                      log_info(
                          "App Open ad loaded. Please background the app and "
                          "return.");
                      appOpenAd = ad;
                      // The lifetime starts when the ad arrives, not when it was requested. With a
                      // clock at 1000 and a timeout of 600, say, the ad would count as fresh up to
                      // 1599.
                      appOpenExpireTime = now() + APPOPEN_TIMEOUT;
                      watch_app_open(*ad);
                  }),
              adnet::Orientation::LandscapeLeft);
}

void AdmobScript::ShowAppOpenAd() {
    // With the flag down this call can only fetch: LoadAppOpenAd does not raise it, so the last
    // line shows nothing. The fetch comes before the menu test, so a build that holds ads back can
    // still have one loading.
    if (!CanShowAppOpen) LoadAppOpenAd();
    // A build for children may hold app-open ads back until the menu has shown.
    if (!AdIds::safety().appOpenBeforeFirstMenu && !menu_seen_) return;
    if (IsAppOpenAdAvailable() && CanShowAppOpen) appOpenAd->show();
}

void AdmobScript::DestroyAppOpenAd() {
    if (!appOpenAd) return;
    appOpenAd->destroy();
    appOpenAd.reset();
}

void AdmobScript::SetAppOpenTrue() {
    CanShowAppOpen = true;
}

void AdmobScript::OnAppStateChanged(adnet::AppState state) {
    log_info(std::string("App State is ") + adnet::app_state_name(state));
    adnet::AdNetwork* net = network();
    if (!net) return;
    // The posted task may run after this object is gone. It holds life by value and tests alive
    // before it uses this; state is copied as well.
    net->run_on_main_thread([life = life(), this, state] {
        if (life->alive && state == adnet::AppState::Foreground) ShowAppOpenAd();
    });
}

// --- the rest ---

void AdmobScript::OpenAdInspector() {
    adnet::AdNetwork* net = network();
    if (!net) return;
    // The callback keeps the plain net pointer, so the network has to outlive the inspector. An
    // error from the inspector is ignored.
    net->open_ad_inspector([net](std::optional<AdError>) { net->run_on_main_thread([] {}); });
}

void AdmobScript::CleanSpace() {
    if (System* sys = world().service<System>()) sys->clean_up();
}

void AdmobScript::SetText(std::string) {}

}  // namespace zd::game
