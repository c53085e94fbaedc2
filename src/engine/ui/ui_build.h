#pragma once
// Small helpers for UI built in code (the dialogs that live over every scene):
// a rounded picture sized like where it is drawn, a placed rect, a label and
// a labelled button. Positions are reference pixels from the parent's centre.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/sprite_asset.h"
#include "engine/ui/ui_types.h"

namespace zd {

class Button;
class Object;
class Text;
class UiRect;
class World;

// Sized in the proportions of where it is drawn, so the corners stay round.
std::shared_ptr<SpriteAsset> rounded_sprite(const std::string& name, Colour c, float radius,
                                            vec2 size);
std::shared_ptr<SpriteAsset> icon_sprite(const std::string& name, SpriteIcon icon, Colour c);

UiRect* place(Object& o, vec2 position, vec2 size);
Text* add_label(Object& o, const std::string& text, int size, Colour c,
                TextAlign align = TextAlign::Center);
// A child "name" of parent at `at` with the picture `look` and a white caption.
Button* add_button(World& world, Object& parent, const std::string& name, vec2 at, vec2 size,
                   std::shared_ptr<SpriteAsset> look, const std::string& caption,
                   int caption_size = 30);

}  // namespace zd
