#pragma once
// The ads facade: the one object through which the game asks for ads and for
// the store, rating, more-games and privacy links. Registers itself in
// `Calling` and survives every scene load.
#include <cstdint>
#include <string>

#include "engine/adnet/rating_prompt.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "game/ads/AdmobScript.h"

namespace zd::game {

class Ads : public Component {
  public:
    enum class BannerType : std::int32_t { Banner = 0, SmartBanner = 1 };
    enum class APKFor : std::int32_t { Android = 0, Amazon = 1 };

    static Ads* Calling;

    bool AmazonBuild = false;
    std::string PathOnStore;
    BannerType defaultBannerType = BannerType::Banner;
    APKFor apkFor = APKFor::Android;

    static void describe(ClassBuilder<Ads>& c);

    // settings-backed properties
    bool AdsStatus() const;
    void set_AdsStatus(bool on);
    std::int32_t Banner() const;
    void set_Banner(std::int32_t kind);
    bool AdsPurchased() const;
    void set_AdsPurchased(bool on);

    void ShowAds();
    bool ShowInterstitial();
    bool ShowRewardedAd();
    bool ShowInterstitialRewardedAd();
    bool AdOpenAd();
    bool ShowTopBanner();
    bool ShowBanner(AdmobScript::BannerSize size, AdmobScript::BannerPosition position);
    bool ShowCustomBanner();
    void HideBanner();
    void HideCustomBanner();
    void HideGivenBanner(BannerType type);
    void Show_Rating();
    void More_Games();
    void ShowPrivacyDocument();
    void OnRatePopUp();
    void OnRateUSPopupComplete(RateOutcome outcome);
    void RemoveAds();
    void LogScreen(std::string screen);
    void AmazonAds();

    // The application's store page: PathOnStore + the application identifier.
    std::string app_link() const;

  protected:
    void on_created() override;
    void on_enabled() override;
    void on_disabled() override;
    void on_first_active() override;
    void on_destroyed() override;

  private:
    void trace(const char* op) const;
    void open(const std::string& url);
    int rate_subscription_ = 0;
};

}  // namespace zd::game
