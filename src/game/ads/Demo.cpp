/*
 * Turns the row picked in a dropdown into one call on the ads facade or, for clearing banners,
 * straight on AdmobScript. Each handler reads its list's current row through value_of and switches
 * on it, so the case numbers must match the order of the options set up in the scene. Rows without
 * a case do nothing.
 */
#include "game/ads/Demo.h"

#include "game/ads/AdmobScript.h"
#include "game/ads/Ads.h"

namespace zd::game {

namespace {

// A missing list gives -1, which falls to the default case in every switch here. It must not give
// 0, because row 0 of the banner list destroys all banners.
int value_of(const CompRef<Dropdown>& list) {
    const Dropdown* d = list.try_get();
    return d ? d->value() : -1;
}

}  // namespace

void Demo::describe(ClassBuilder<Demo>& c) {
    c.field("IndividualDropDown", &Demo::IndividualDropDown)
        .field("InHouseDropDown", &Demo::InHouseDropDown)
        .field("BannerDropDown", &Demo::BannerDropDown)
        .field("RewardedvideoDropDown", &Demo::RewardedvideoDropDown)
        .field("DevOpsDropDown", &Demo::DevOpsDropDown)
        .field("BuildName", &Demo::BuildName)
        .op("DropDownForIndividualAds", &Demo::DropDownForIndividualAds)
        .op("DropDownForInHouseAds", &Demo::DropDownForInHouseAds)
        .op("DropDownForBanners", &Demo::DropDownForBanners)
        .op("DropDownForTolvane", &Demo::DropDownForTolvane)
        .op("DropDownForRewardedvideos", &Demo::DropDownForRewardedvideos);
}

void Demo::on_first_active() {
    Text* label = BuildName.get();
    // Needs the facade to have registered in its on_created; otherwise the label keeps the text it
    // had.
    if (label && Ads::Calling)
        label->set_text(Ads::Calling->apkFor == Ads::APKFor::Amazon ? "Amazon" : "Android");
}

void Demo::DropDownForIndividualAds() {
    Ads* ads = Ads::Calling;
    if (!ads) return;
    switch (value_of(IndividualDropDown)) {
        case 1:
            ads->ShowInterstitial();
            break;
        case 2:
            ads->ShowRewardedAd();
            break;
        case 3:
            ads->AdOpenAd();
            break;
        case 4:
            ads->ShowInterstitialRewardedAd();
            break;
        default:
            break;
    }
}

void Demo::DropDownForInHouseAds() {}

void Demo::DropDownForBanners() {
    // Not tested up front as in the other handlers, because row 0 needs only AdmobScript and must
    // work without a facade.
    Ads* ads = Ads::Calling;
    switch (value_of(BannerDropDown)) {
        case 0:
            if (AdmobScript::instance) AdmobScript::instance->DestroyAllBanners();
            break;
        case 1:
            // Row 1 uses the banner kind saved in the settings, while row 2 asks for a Smart
            // banner whatever is saved.
            if (ads) ads->ShowTopBanner();
            break;
        case 2:
            if (ads)
                ads->ShowBanner(AdmobScript::BannerSize::Smart, AdmobScript::BannerPosition::Top);
            break;
        case 3:
            if (ads) ads->ShowCustomBanner();
            break;
        default:
            break;
    }
}

void Demo::DropDownForTolvane() {
    Ads* ads = Ads::Calling;
    if (!ads) return;
    switch (value_of(DevOpsDropDown)) {
        case 1:
            // Goes through the purchase and Amazon checks, so it may show nothing where row 1 of
            // DropDownForIndividualAds still asks for an interstitial.
            ads->ShowAds();
            break;
        case 2:
            ads->Show_Rating();
            break;
        case 3:
            ads->More_Games();
            break;
        case 4:
            ads->OnRatePopUp();
            break;
        default:
            break;
    }
}

void Demo::DropDownForRewardedvideos() {
    Ads* ads = Ads::Calling;
    if (!ads) return;
    switch (value_of(RewardedvideoDropDown)) {
        case 1:
            ads->AdOpenAd();
            break;
        case 3:
            ads->ShowRewardedAd();
            break;
        default:
            break;
    }
}

}  // namespace zd::game
