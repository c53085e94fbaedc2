/*
 * Turns calls from scenes and game code into requests to AdmobScript, the rating prompt and the
 * link opener, and keeps the banner kind and the purchase flag in the settings store. The first
 * instance to be created claims Calling; its setup then runs in stages, with the store chosen at
 * creation, the rating prompt hooked while enabled, and the store prefix and first ad loads on
 * first activation. AdmobScript::instance is looked up afresh for each request, so a missing ad
 * service makes a request do nothing or return false.
 */
#include "game/ads/Ads.h"

#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/system/system.h"
#include "engine/trace/log.h"
#include "game/ads/AdIds.h"
#include "game/core/grownup_gate.h"
#include "game/core/links.h"
#include "game/core/prefs.h"

namespace zd::game {

Ads* Ads::Calling = nullptr;

// The lambdas drop the bool that the show methods return, so they register as plain operations.
// HideGivenBanner takes an int there because the enum has to be cast from the number a caller
// passes.
void Ads::describe(ClassBuilder<Ads>& c) {
    c.field("AmazonBuild", &Ads::AmazonBuild)
        .field("PathOnStore", &Ads::PathOnStore)
        .enum_field("defaultBannerType", &Ads::defaultBannerType, {"Banner", "SmartBanner"})
        .enum_field("apkFor", &Ads::apkFor, {"Android", "Amazon"})
        .op("ShowAds", &Ads::ShowAds)
        .op(
            "ShowInterstitial", +[](Ads& a) { a.ShowInterstitial(); })
        .op(
            "ShowRewardedAd", +[](Ads& a) { a.ShowRewardedAd(); })
        .op(
            "ShowInterstitialRewardedAd", +[](Ads& a) { a.ShowInterstitialRewardedAd(); })
        .op(
            "AdOpenAd", +[](Ads& a) { a.AdOpenAd(); })
        .op(
            "ShowTopBanner", +[](Ads& a) { a.ShowTopBanner(); })
        .op(
            "ShowCustomBanner", +[](Ads& a) { a.ShowCustomBanner(); })
        .op("HideBanner", &Ads::HideBanner)
        .op("HideCustomBanner", &Ads::HideCustomBanner)
        .op(
            "HideGivenBanner",
            +[](Ads& a, int t) { a.HideGivenBanner(static_cast<BannerType>(t)); })
        .op("Show_Rating", &Ads::Show_Rating)
        .op("More_Games", &Ads::More_Games)
        .op("ShowPrivacyDocument", &Ads::ShowPrivacyDocument)
        .op("OnRatePopUp", &Ads::OnRatePopUp)
        .op("RemoveAds", &Ads::RemoveAds)
        .op("LogScreen", &Ads::LogScreen)
        .op("AmazonAds", &Ads::AmazonAds)
        .self_traced();
}

// Emits a name such as "Ads.ShowAds". The enabled check comes first so that the string is not
// built when tracing is off.
void Ads::trace(const char* op) const {
    Trace& t = world().trace();
    if (t.enabled()) t.emit("trace", {{"what", std::string("Ads.") + op}});
}

void Ads::open(const std::string& url) {
    World* w = &world();
    // The step may run long after this call returns, once the question is answered, so it holds
    // its own copy of url and a world pointer rather than this component.
    behind_gate(AdIds::ParentalGate(), url, [w, url] { open_url(*w, url); });
}

bool Ads::AdsStatus() const {
    return read_int(world(), keys::kAdsStatus) != 0;
}
void Ads::set_AdsStatus(bool on) {
    write_int(world(), keys::kAdsStatus, on ? 1 : 0);
}
std::int32_t Ads::Banner() const {
    return read_int(world(), keys::kBanner);
}
void Ads::set_Banner(std::int32_t kind) {
    write_int(world(), keys::kBanner, kind);
}
bool Ads::AdsPurchased() const {
    return read_int(world(), keys::kAdsPurchased) != 0;
}
void Ads::set_AdsPurchased(bool on) {
    write_int(world(), keys::kAdsPurchased, on ? 1 : 0);
}

void Ads::on_created() {
    if (Calling) return;  // a newcomer neither registers nor goes away
    Calling = this;
    world().mark_persistent(&object());
    // Derived from apkFor, replacing whatever the field held. It is set here because
    // on_first_active and ShowAds read it later.
    AmazonBuild = apkFor == APKFor::Amazon;
    // Stored kinds are one higher than the enum, since 0 means no banner: Banner (0) is stored as
    // 1 and SmartBanner (1) as 2. The setting is rewritten at each start, so a kind saved in an
    // earlier run does not last.
    set_Banner(defaultBannerType == BannerType::SmartBanner ? keys::kBannerSmart
               : defaultBannerType == BannerType::Banner    ? keys::kBannerStandard
                                                            : 0);
}

void Ads::on_enabled() {
    if (auto* prompt = world().service<RatingPrompt>()) {
        // The callback uses this component, so the id is kept for on_disabled to unsubscribe with.
        // Without that, enabling again would add a second subscription and each outcome would be
        // handled twice.
        rate_subscription_ = prompt->subscribe([this](RateOutcome o) { OnRateUSPopupComplete(o); });
        // The rating dialog's own link leaves the game too.
        if (AdIds::ParentalGate())
            prompt->set_link_opener([w = &world()](const std::string& url) {
                // Gating is already known to be on here, hence the constant true. The opener
                // captures the world and not this component, because on_disabled leaves it
                // installed.
                behind_gate(true, url, [w, url] { open_url(*w, url); });
            });
    }
}

void Ads::on_disabled() {
    if (auto* prompt = world().service<RatingPrompt>(); prompt && rate_subscription_)
        prompt->unsubscribe(rate_subscription_);
    // Zero stands for no subscription, so a second disable skips the unsubscribe.
    rate_subscription_ = 0;
}

void Ads::on_first_active() {
    // app_link builds on this prefix, so it has to be set before the rating prompt or a store link
    // asks for the address.
    PathOnStore = AmazonBuild ? AdIds::AmazonStorePrefix() : AdIds::PlayStorePrefix();
    // Refers to the operation by the name given in describe; renaming one means renaming the
    // other.
    invoke("OnRatePopUp", 2.5f);
    if (auto* screen = world().service<Screen>()) screen->keep_awake = true;
    // Preloads the four full-screen formats so that a later show request can find one ready.
    // Banners are not loaded here; they are requested when shown.
    if (AdmobScript* s = AdmobScript::instance) {
        s->LoadInterstitialAd();
        s->LoadAppOpenAd();
        s->LoadRewardedAd();
        s->LoadRewardedInterstitialAd();
    }
}

void Ads::on_destroyed() {
    // Only the registered instance clears the pointer. A duplicate that is destroyed must leave
    // the live one reachable.
    if (Calling == this) Calling = nullptr;
}

std::string Ads::app_link() const {
    // The system knows the application by its identifier; the build settings
    // give it to the system at start, and stand in when there is none.
    const System* sys = world().service<System>();
    return PathOnStore + (sys ? sys->app_id : AdIds::ApplicationId());
}

void Ads::ShowAds() {
    trace("ShowAds");
    // The purchase flag is read from the settings on each call, so a purchase counts from the next
    // request. These two checks belong to this entry point; ShowInterstitial goes straight to the
    // service.
    if (AdsPurchased() || AmazonBuild) return;
    ShowInterstitial();
}

bool Ads::ShowInterstitial() {
    trace("ShowInterstitial");
    return AdmobScript::instance && AdmobScript::instance->ShowInterstitialAd();
}

bool Ads::ShowRewardedAd() {
    trace("ShowRewardedAd");
    return AdmobScript::instance && AdmobScript::instance->ShowRewardedAd();
}

bool Ads::ShowInterstitialRewardedAd() {
    trace("ShowInterstitialRewardedAd");
    return AdmobScript::instance && AdmobScript::instance->ShowRewardedInterstitialAd();
}

// True means that the service was asked, not that an ad appeared, because ShowAppOpenAd reports
// nothing back.
bool Ads::AdOpenAd() {
    trace("AdOpenAd");
    if (!AdmobScript::instance) return false;
    AdmobScript::instance->ShowAppOpenAd();
    return true;
}

// Uses the kind stored by on_created. With 1 it asks for a standard banner and with 2 for a smart
// one; any other value, 0 included, returns false. The result of the request itself is not passed
// on, so true does not promise a visible banner.
bool Ads::ShowTopBanner() {
    trace("ShowTopBanner");
    std::int32_t kind = Banner();
    if (kind != keys::kBannerStandard && kind != keys::kBannerSmart) return false;
    if (!AdmobScript::instance) return false;
    AdmobScript::instance->RequestBannerAd(kind == keys::kBannerStandard
                                               ? AdmobScript::BannerSize::Standard
                                               : AdmobScript::BannerSize::Smart,
                                           AdmobScript::BannerPosition::Top);
    return true;
}

bool Ads::ShowBanner(AdmobScript::BannerSize size, AdmobScript::BannerPosition position) {
    trace("ShowBanner");
    if (!AdmobScript::instance) return false;
    AdmobScript::instance->RequestBannerAd(size, position);
    return true;
}

bool Ads::ShowCustomBanner() {
    trace("ShowCustomBanner");
    if (!AdmobScript::instance) return false;
    AdmobScript::instance->RequestCustomBanner();
    return true;
}

void Ads::HideBanner() {
    trace("HideBanner");
    if (AdmobScript::instance) AdmobScript::instance->HideBanner();
}

void Ads::HideCustomBanner() {
    trace("HideCustomBanner");
    if (AdmobScript::instance) AdmobScript::instance->HideCustomBanner();
}

void Ads::HideGivenBanner(BannerType type) {
    trace("HideGivenBanner");
    // Both kinds are hidden by the same call, whichever is on screen. The test matters because the
    // registered operation casts a raw int, so a value such as 5 can arrive and is ignored.
    if ((type == BannerType::Banner || type == BannerType::SmartBanner) && AdmobScript::instance)
        AdmobScript::instance->HideBanner();
}

void Ads::Show_Rating() {
    trace("Show_Rating");
    open(app_link());
}

void Ads::More_Games() {
    trace("More_Games");
    if (apkFor == APKFor::Amazon)
        open(app_link());
    else
        open(AdIds::MoreGamesURL());
}

void Ads::ShowPrivacyDocument() {
    trace("ShowPrivacyDocument");
    open(AdIds::PrivacyURL());
}

// Runs by itself after the first activation and can also be called as an operation. The player's
// answer comes back through the subscription made in on_enabled, not as a result of show.
void Ads::OnRatePopUp() {
    trace("OnRatePopUp");
    if (auto* prompt = world().service<RatingPrompt>())
        prompt->show("Like this game?", "Please take a moment to rate it. Thanks for your support!",
                     app_link());
}

void Ads::OnRateUSPopupComplete(RateOutcome outcome) {
    trace("OnRateUSPopupComplete");
    switch (outcome) {
        case RateOutcome::Rated:
            log_info("Rate Button pressed");
            break;
        case RateOutcome::Remind:
            log_info("Remind Button pressed");
            break;
        case RateOutcome::Declined:
            log_info("Declined Button pressed");
            break;
    }
}

void Ads::RemoveAds() {
    trace("RemoveAds");
    // The purchase is the facade's to make, so it waits for a grown-up like a link.
    CompRef<Ads> self = this;
    // The answer may come after this component is destroyed, so the step holds a CompRef and looks
    // it up again; if the component is gone, nothing is stored.
    behind_gate(AdIds::ParentalGate(), "the ad-free purchase", [self] {
        if (Ads* a = self.try_get()) a->set_AdsPurchased(true);
    });
}

void Ads::LogScreen(std::string) {
    trace("LogScreen");
}

void Ads::AmazonAds() {
    trace("AmazonAds");
}

}  // namespace zd::game
