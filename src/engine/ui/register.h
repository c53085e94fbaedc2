#pragma once
#include "engine/core/registry.h"

namespace zd {

// RectTransform (UiRect), Canvas, Image (UiImage; zd::Image is a decoded
// picture), Text, Selectable, Button, Toggle, Slider, Scrollbar and Dropdown.
// Add the UiSystem and Gui services (world.add_service<UiSystem>(world)) to
// the world after Input.
void register_ui(Registry& registry);

}  // namespace zd
