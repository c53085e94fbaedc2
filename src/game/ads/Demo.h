#pragma once
// The ad test panel: dropdown lists that fire every ad operation on demand,
// and the store the build is made for. A development screen.
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/text.h"

namespace zd::game {

class Demo : public Component {
  public:
    CompRef<Dropdown> IndividualDropDown;
    CompRef<Dropdown> InHouseDropDown;
    CompRef<Dropdown> BannerDropDown;
    CompRef<Dropdown> RewardedvideoDropDown;
    CompRef<Dropdown> DevOpsDropDown;
    CompRef<Text> BuildName;

    static void describe(ClassBuilder<Demo>& c);

    void DropDownForIndividualAds();
    void DropDownForInHouseAds();
    void DropDownForBanners();
    void DropDownForTolvane();
    void DropDownForRewardedvideos();

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
