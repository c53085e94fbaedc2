#include "game/rides/Plane_Animation.h"

#include "engine/core/object.h"

namespace zd::game {

void Plane_Animation::ChangeImage() {
    rend = object().get_component<MeshRenderer>();
    if (i < kFrames) {
        // Fewer pictures than frames is a content error: the missing ones keep the last shown.
        if (rend && static_cast<std::size_t>(i) < Images.size()) {
            if (rend->materials.empty())
                rend->materials.push_back(Images[static_cast<std::size_t>(i)]);
            else
                rend->materials[0] = Images[static_cast<std::size_t>(i)];
        }
        ++i;
        invoke("ChangeImage", 0.1f);
    } else {
        i = 0;
        invoke("ChangeImage", 0);
    }
}

}  // namespace zd::game
