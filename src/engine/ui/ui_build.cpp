/*
 * Helpers that build UI objects in code: sprites drawn from a shape instead of a picture, a placed
 * rect, a label and a whole button. add_button combines place and add_label, and takes a finished
 * sprite for its look.
 */
#include "engine/ui/ui_build.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace zd {

std::shared_ptr<SpriteAsset> rounded_sprite(const std::string& name, Colour c, float radius,
                                            vec2 size) {
    auto s = std::make_shared<SpriteAsset>();
    s->name = name;
    s->shape = SpriteShape::RoundedRect;
    s->colour = c;
    s->radius = radius;
    // Half the given size, with fractions cut off: 160 by 45 gives 80 by 22.
    s->width = int(size.x / 2);
    s->height = int(size.y / 2);
    return s;
}

std::shared_ptr<SpriteAsset> icon_sprite(const std::string& name, SpriteIcon icon, Colour c) {
    auto s = std::make_shared<SpriteAsset>();
    s->name = name;
    s->shape = SpriteShape::Icon;
    s->icon = icon;
    s->colour = c;
    return s;
}

// Adds a new UiRect at each call, so it is meant for an object that has none yet.
UiRect* place(Object& o, vec2 position, vec2 size) {
    auto* r = o.add_component<UiRect>();
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return r;
}

Text* add_label(Object& o, const std::string& text, int size, Colour c, TextAlign align) {
    auto* t = o.add_component<Text>();
    t->fontSize = size;
    t->color = c;
    t->alignment = align;
    // set_text needs the object's world for its trace, which is why the component is attached
    // first.
    t->set_text(text);
    return t;
}

Button* add_button(World& world, Object& parent, const std::string& name, vec2 at, vec2 size,
                   std::shared_ptr<SpriteAsset> look, const std::string& caption,
                   int caption_size) {
    Object* o = world.create_object(name, &parent);
    place(*o, at, size);
    o->add_component<UiImage>()->sprite = std::move(look);
    // The caption sits on a child stretched over the button. Text leaves raycastTarget false by
    // default, so presses on the caption reach the button beneath.
    Object* text = world.create_object("Label", o);
    text->add_component<UiRect>()->stretch();
    add_label(*text, caption, caption_size, {1, 1, 1, 1});
    return o->add_component<Button>();
}

}  // namespace zd
