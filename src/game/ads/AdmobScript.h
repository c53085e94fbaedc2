#pragma once
// The ad service: the only component that talks to the advertising network.
// It registers itself in `instance` when created and lives for the whole run;
// it loads and shows the five formats, reloads each full-screen format after
// every attempt to show it, and shows an app-open ad on return from the
// background unless another full-screen ad is, or just was, on screen.
// Whatever the network calls back with is handled on the main thread.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/adnet/ad_network.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"

namespace zd::game {

class AdmobScript : public Component {
  public:
    enum class BannerSize { Standard, Smart, MediumRectangle };
    enum class BannerPosition { Top, Bottom };

    static AdmobScript* instance;

    adnet::AdHandle appOpenAd;
    bool CanShowAppOpen = true;
    std::time_t expireTime = 0;
    adnet::BannerHandle bannerView;
    adnet::BannerHandle customBannerView;
    std::vector<adnet::BannerHandle> banners;
    adnet::AdHandle interstitialAd;
    static adnet::AdHandle rewardedAd;
    adnet::AdHandle rewardedInterstitialAd;
    CompRef<Text> statusText;
    std::string _adUnitId;
    std::time_t appOpenExpireTime = 0;  // local clock, seconds
    static constexpr std::time_t APPOPEN_TIMEOUT = 4 * 60 * 60;

    AdmobScript();
    static void describe(ClassBuilder<AdmobScript>& c);

    virtual bool RequestBannerAd(BannerSize size, BannerPosition position);
    bool CreateNewBanner(BannerSize size, BannerPosition position);
    virtual bool RequestCustomBanner();
    void ShowBanner();
    virtual void HideBanner();
    void ShowCustomBanner();
    virtual void HideCustomBanner();
    void DestroyBanner();
    void DestroyCustomBanner();
    void DestroyAllBanners();

    virtual void LoadInterstitialAd();
    virtual bool ShowInterstitialAd();
    void DestroyInterstitialAd();
    virtual void LoadRewardedAd();
    virtual bool ShowRewardedAd();
    virtual void LoadRewardedInterstitialAd();
    virtual bool ShowRewardedInterstitialAd();

    bool IsAppOpenAdAvailable() const;
    virtual void LoadAppOpenAd();
    virtual void ShowAppOpenAd();
    void DestroyAppOpenAd();
    void SetAppOpenTrue();
    void OnAppStateChanged(adnet::AppState state);

    void OpenAdInspector();
    void CleanSpace();
    void SetText(std::string txt);

  protected:
    void on_created() override;
    void on_enabled() override;
    void on_first_active() override;
    void on_frame() override;
    void on_destroyed() override;

  private:
    adnet::AdNetwork* network() const;
    std::time_t now() const;
    void HandleInitCompleteAction();
    // Hooks the shared events of the interstitial and rewarded formats.
    void watch_full_screen(adnet::FullScreenAd& ad);
    void watch_app_open(adnet::FullScreenAd& ad);
    bool menu_seen_ = false;
};

}  // namespace zd::game
