// The banner components and the ad test panel, over the real facade and ad
// service on the simulated network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/adnet/ad_network.h"
#include "engine/adnet/rating_prompt.h"
#include "engine/core/object.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "engine/system/system.h"
#include "engine/trace/log.h"
#include "game/ads/AdmobBAnner.h"
#include "game/ads/AdmobScript.h"
#include "game/ads/Ads.h"
#include "game/ads/Demo.h"
#include "game/ads/ads_fixture.h"
#include "game/ads/smallbanner.h"
#include "game/core/keys.h"

namespace zd::game {
namespace {

using Lines = std::vector<std::string>;
constexpr float kFrame = 0.02f;

// Here the real AdmobScript runs over a simulated network, so the tests look at banner objects and
// trace events and not at a list of recorded calls.
struct Rig {
    World world;
    SettingsStore* store;
    adnet::AdNetwork* net;
    Ads* ads;
    AdmobScript* service;

    Rig() {
        register_ads_once();
        set_log_echo(false);
        world.trace().set_capture(true);
        world.add_service<Screen>();
        store = &world.add_service<SettingsStore>(world);
        world.add_service<System>(world);
        world.add_service<RatingPrompt>();
        adnet::AdConfig c;
        c.seed = 5;
        net = &world.add_service<adnet::AdNetwork>(world, c);
        Object* o = world.create_unborn("Ads");
        ads = o->add_component<Ads>();
        world.bring_to_life(o);
        Object* s = world.create_unborn("AdService");
        service = s->add_component<AdmobScript>();
        world.bring_to_life(s);
        // Ten frames let the facade and the service finish waking and the first ads load. The
        // panel tests need this, as they expect "show interstitial" and the like at once, without
        // waiting after a pick.
        seconds(0.2);
    }
    // These statics outlive the Rig. The body runs before the members are destroyed, so the
    // rewarded ad is released while the world and its network still exist.
    ~Rig() {
        Ads::Calling = nullptr;
        AdmobScript::instance = nullptr;
        AdmobScript::rewardedAd.reset();
    }
    void seconds(double s) {
        for (int i = 0; i < int(s / kFrame + 0.5); ++i) world.frame(kFrame);
    }
    // A position in the captured events, to be handed to since() later. The cast is there because
    // trace() is reached through a non-const World while this method is const.
    std::size_t mark() const { return const_cast<World&>(world).trace().captured().size(); }
    // The facade operations and network calls since mark m, in order.
    Lines since(std::size_t m) {
        Lines out;
        auto& all = world.trace().captured();
        for (std::size_t i = m; i < all.size(); ++i) {
            if (all[i]["ev"] == "trace") out.push_back(all[i]["what"]);
            // Network events become "call format", for example "show app_open". Events with the
            // result "requested" and "loaded" calls are left out, so background loading does not
            // mix with what a test triggered.
            if (all[i]["ev"] == "adnet" && all[i]["result"] != "requested" &&
                all[i]["call"] != "loaded")
                out.push_back(all[i]["call"].get<std::string>() + " " +
                              all[i]["format"].get<std::string>());
        }
        return out;
    }
    // Each component gets an object of its own, so switching that object off closes one screen and
    // leaves the others active.
    template <class T>
    T* screen_with() {
        Object* o = world.create_object("Screen");
        return o->add_component<T>();
    }
};

TEST(BannerComponents, FollowTheirScreenAndShareTheStandardSlot) {
    Rig rig;
    auto* top = rig.screen_with<AdmobBAnner>();
    rig.seconds(0.2);
    ASSERT_EQ(rig.service->banners.size(), 1u);
    EXPECT_TRUE(rig.service->bannerView->visible());
    EXPECT_EQ(rig.service->bannerView->size().width, 320);

    // The small banner replaces it; disabling either hides whichever exists.
    auto* small = rig.screen_with<smallbanner>();
    rig.seconds(0.2);
    // The list keeps destroyed banners, so its size counts those created so far, while bannerView
    // is the current one.
    ASSERT_EQ(rig.service->banners.size(), 2u);
    EXPECT_TRUE(rig.service->banners[0]->destroyed());
    // The banner this component asked for is already gone, so what gets hidden is the one the
    // small banner put in its place.
    top->object().set_active(false);
    EXPECT_TRUE(rig.service->bannerView->hidden());
    small->object().set_active(false);
    EXPECT_EQ(rig.service->banners.size(), 2u);
}

TEST(BannerComponents, WithNoStoredBannerKindTheTopBannerAsksForNothingButStillHides) {
    Rig rig;
    // Puts up a banner that the component below did not ask for, so that hiding can be tested
    // apart from requesting.
    rig.ads->ShowBanner(AdmobScript::BannerSize::Standard, AdmobScript::BannerPosition::Top);
    rig.seconds(0.2);
    // Set after the Rig is built, because the waking facade stores a kind itself.
    rig.store->set_int(keys::kBanner, 0);
    auto* top = rig.screen_with<AdmobBAnner>();
    EXPECT_EQ(rig.service->banners.size(), 1u);
    EXPECT_TRUE(rig.service->bannerView->visible());
    // Hiding does not look at the stored kind or at who requested the banner: the one shown
    // through the facade goes away.
    top->object().set_active(false);
    EXPECT_TRUE(rig.service->bannerView->hidden());
}

// The test panel with five lists, each set to a value and its handler run.
struct Panel {
    Demo* demo;
    Dropdown* lists[5];
    explicit Panel(World& world) {
        // Kept unborn until the five list references are filled in below, so the panel never wakes
        // with them unset.
        Object* root = world.create_unborn("AdTestPanel");
        demo = root->add_component<Demo>();
        const char* names[] = {"Individual", "InHouse", "Banners", "Rewarded", "DevOps"};
        for (int i = 0; i < 5; ++i) {
            Object* o = world.create_object(names[i], root);
            lists[i] = o->add_component<Dropdown>();
            lists[i]->options = {"0", "1", "2", "3", "4"};
        }
        demo->IndividualDropDown = lists[0];
        demo->InHouseDropDown = lists[1];
        demo->BannerDropDown = lists[2];
        demo->RewardedvideoDropDown = lists[3];
        demo->DevOpsDropDown = lists[4];
        world.bring_to_life(root);
    }
    // Sets the value silently and then calls the handler itself, so the handler runs once per pick
    // whether or not the list has a listener attached.
    void pick(int list, int value) {
        lists[list]->set_value_without_notify(value);
        // Indexed like `lists`, so both must keep the same order; pick(2, 1) sets the Banners list
        // to 1 and runs DropDownForBanners.
        void (Demo::*handlers[])() = {&Demo::DropDownForIndividualAds, &Demo::DropDownForInHouseAds,
                                      &Demo::DropDownForBanners, &Demo::DropDownForRewardedvideos,
                                      &Demo::DropDownForTolvane};
        (demo->*handlers[list])();
    }
};

TEST(AdTestPanel, EachListValueFiresItsOperation) {
    // The order has to match the lists in Panel, since these values are passed to pick() as
    // indexes.
    enum { Individual, InHouse, Banners, Rewarded, DevOps };
    struct Case {
        int list, value;
        Lines fired;
    } cases[] = {
        {Individual, 0, {}},
        {Individual, 1, {"Ads.ShowInterstitial", "show interstitial"}},
        {Individual, 2, {"Ads.ShowRewardedAd", "show rewarded"}},
        {Individual, 3, {"Ads.AdOpenAd", "show app_open"}},
        {Individual, 4, {"Ads.ShowInterstitialRewardedAd", "show rewarded_interstitial"}},
        {InHouse, 1, {}},
        {Banners, 1, {"Ads.ShowTopBanner", "banner_create banner"}},
        {Banners, 2, {"Ads.ShowBanner", "banner_create banner"}},
        {Banners, 3, {"Ads.ShowCustomBanner", "banner_create banner"}},
        {Rewarded, 1, {"Ads.AdOpenAd", "show app_open"}},
        {Rewarded, 2, {}},
        {Rewarded, 3, {"Ads.ShowRewardedAd", "show rewarded"}},
        {DevOps, 1, {"Ads.ShowAds", "Ads.ShowInterstitial", "show interstitial"}},
        {DevOps, 2, {"Ads.Show_Rating"}},
        {DevOps, 3, {"Ads.More_Games"}},
        {DevOps, 4, {"Ads.OnRatePopUp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + ":" + std::to_string(c.value));
        Rig rig;
        Panel panel(rig.world);
        // Taken after the Rig and the panel are set up, so their own events stay out of the
        // comparison.
        std::size_t m = rig.mark();
        panel.pick(c.list, c.value);
        // The three banner values give the same network line, so the operation name in front of it
        // is what tells them apart. DevOps 1 gives three lines because ShowAds goes through
        // ShowInterstitial before it reaches the network.
        EXPECT_EQ(rig.since(m), c.fired);
    }
}

TEST(AdTestPanel, DestroyAllBannersTakesTheCustomOnesToo) {
    Rig rig;
    Panel panel(rig.world);
    // Value 1 creates the top banner and each pick of value 3 a custom one, which makes the three
    // entries expected below.
    panel.pick(2, 1);
    panel.pick(2, 3);
    panel.pick(2, 3);
    rig.seconds(0.2);
    ASSERT_EQ(rig.service->banners.size(), 3u);
    // Value 0 is an operation in this list, unlike in the Individual list, where it does nothing.
    panel.pick(2, 0);
    for (auto& b : rig.service->banners) EXPECT_TRUE(b->destroyed());
    // Destroyed banners stay in the list, so the loop above did look at all three.
    EXPECT_EQ(rig.service->banners.size(), 3u);
}

TEST(AdTestPanel, ShowsTheBuildsStoreTarget) {
    for (auto target : {Ads::APKFor::Android, Ads::APKFor::Amazon}) {
        Rig rig;
        // The facade is already awake here, so the label has to follow the field as it stands now
        // and not a value derived while waking.
        rig.ads->apkFor = target;
        Object* root = rig.world.create_unborn("Panel");
        Demo* demo = root->add_component<Demo>();
        Object* label = rig.world.create_object("BuildName", root);
        // Assigned before the panel comes to life; the frame after that is enough for the name to
        // be written.
        demo->BuildName = label->add_component<Text>();
        rig.world.bring_to_life(root);
        rig.world.frame(kFrame);
        EXPECT_EQ(demo->BuildName.get()->text(),
                  target == Ads::APKFor::Amazon ? "Amazon" : "Android");
    }
}

}  // namespace
}  // namespace zd::game
