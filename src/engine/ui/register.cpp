/*
 * Makes the UI components known to the registry by name, with the shared base entered ahead of the
 * controls built on it.
 */
#include "engine/ui/register.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/joystick.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/virtual_button.h"

namespace zd {

void register_ui(Registry& registry) {
    // The registered name is independent of the C++ class: UiRect goes by RectTransform and
    // UiImage by Image.
    registry.add<UiRect>("RectTransform");
    registry.add<Canvas>("Canvas");
    registry.add<CanvasGroup>("CanvasGroup");
    registry.add<UiImage>("Image");
    registry.add<Text>("Text");
    // Controls inherit from Selectable: register it first.
    registry.add<Selectable>("Selectable");
    // Toggle, Slider, Scrollbar, Dropdown and Joystick name their base as a string in describe, so
    // its spelling must match the entry above.
    registry.add<Button>("Button");
    registry.add<Toggle>("Toggle");
    registry.add<Slider>("Slider");
    registry.add<Scrollbar>("Scrollbar");
    registry.add<Dropdown>("Dropdown");
    registry.add<Joystick>("Joystick");
    registry.add<VirtualButton>("VirtualButton");
}

}  // namespace zd
