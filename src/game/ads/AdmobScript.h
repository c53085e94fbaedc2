#pragma once
// The ad service: the only component that talks to the advertising network.
// It registers itself in `instance` when created. Until a scene carries one,
// `instance` stays empty and the facade's forwarding does nothing.
#include "engine/object/component.h"

namespace zd::game {

class AdmobScript : public Component {
  public:
    static AdmobScript* instance;

    enum class BannerSize { Standard, Smart, MediumRectangle };
    enum class BannerPosition { Top, Bottom };

    virtual bool ShowInterstitialAd() { return false; }
    virtual bool ShowRewardedAd() { return false; }
    virtual bool ShowRewardedInterstitialAd() { return false; }
    virtual void ShowAppOpenAd() {}
    virtual bool RequestBannerAd(BannerSize, BannerPosition) { return true; }
    virtual bool RequestCustomBanner() { return true; }
    virtual void HideBanner() {}
    virtual void HideCustomBanner() {}
    virtual void LoadInterstitialAd() {}
    virtual void LoadAppOpenAd() {}
    virtual void LoadRewardedAd() {}
    virtual void LoadRewardedInterstitialAd() {}

  protected:
    void on_destroyed() override {
        if (instance == this) instance = nullptr;
    }
};

}  // namespace zd::game
