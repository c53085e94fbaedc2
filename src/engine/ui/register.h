#pragma once
#include "engine/reflect/registry.h"

namespace zd {

// RectTransform (UiRect), Canvas, Image, Text, Selectable, Button, Toggle,
// Slider, Scrollbar and Dropdown. Add the UiSystem and Gui services to the
// world after Input.
void register_ui(Registry& registry);

}  // namespace zd
