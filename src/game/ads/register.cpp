/*
 * Adds the ad components to the registry under their type names and registers the build settings
 * as an asset kind, so that content loading can check the settings file.
 */
#include "game/ads/register.h"

#include "engine/scene/asset_database.h"
#include "game/ads/AdIds.h"
#include "game/ads/Ads.h"
#include "game/ads/Ads_Forward.h"
#include "game/ads/AdmobScript.h"
#include "game/ads/AdmobBAnner.h"
#include "game/ads/Demo.h"
#include "game/ads/GDPRScript.h"
#include "game/ads/smallbanner.h"

namespace zd::game {

namespace {

// The build settings file, as the content validator sees it (its kind is
// AdIds::kSettingsKind, registered below).
struct BuildSettings : Asset {};

}  // namespace

void register_game_ads(Registry& r) {
    r.add<Ads>("Ads");
    r.add<Ads_Forward>("Ads_Forward");
    r.add<AdmobScript>("AdmobScript");
    r.add<GDPRScript>("GDPRScript");
    r.add<AdmobBAnner>("AdmobBAnner");
    r.add<smallbanner>("smallbanner");
    r.add<Demo>("Demo");
    register_asset_kind(
        AdIds::kSettingsKind,
        [](const nlohmann::json& j, AssetContext&, std::string& error) -> std::shared_ptr<Asset> {
            // An empty string from check means the settings are valid. Otherwise the text goes
            // back through error and the null result marks the failure; on success the returned
            // asset carries no data.
            error = AdIds::check(j);
            if (!error.empty()) return nullptr;
            return std::make_shared<BuildSettings>();
        });
}

}  // namespace zd::game
