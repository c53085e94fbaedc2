#pragma once
// Plugs the "animator" and "timeline" asset kinds into the scene loader.
// Header-only so that zd_anim does not need the scene module: whoever calls
// this links zd_scene as well. Asset keys in clips (material swaps) load
// through the same database as the animator itself.
#include "engine/anim/animator_controller.h"
#include "engine/anim/timeline.h"
#include "engine/scene/asset_database.h"

namespace zd {

inline void register_anim_assets() {
    register_asset_kind(AnimatorController::kKind,
                        [](const nlohmann::json& j, AssetContext& ctx,
                           std::string& error) -> std::shared_ptr<Asset> {
                            AssetLoader load = [&ctx](std::string_view kind,
                                                      const nlohmann::json& ref, std::string& e) {
                                return ctx.load(kind, ref, e);
                            };
                            return AnimatorController::from_json(j, &error, load);
                        });
    register_asset_kind(
        Timeline::kKind,
        [](const nlohmann::json& j, AssetContext&, std::string& error) -> std::shared_ptr<Asset> {
            return Timeline::from_json(j, &error);
        });
}

}  // namespace zd
