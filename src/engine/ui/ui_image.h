#pragma once
// A picture in a UI rect: a sprite tinted by a colour, or a plain colour when
// there is no sprite. Disabling the component hides it (the fade panel's
// image is switched this way).
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/sprite_asset.h"
#include "engine/ui/ui_types.h"

namespace zd {

template <class C>
class ClassBuilder;

class UiImage : public Component {
  public:
    std::shared_ptr<SpriteAsset> sprite;
    Colour color;
    // Catches the pointer, so that what lies under it gets no press. A fully
    // transparent image that is not part of a control lets the pointer through.
    bool raycastTarget = true;
    float fillAmount = 1;  // the shown part, from the left
    // Draws the sprite as large as fits in the rect at the sprite's own
    // proportions, centred, instead of stretching it over the whole rect.
    bool preserveAspect = false;

    // Where the image draws inside rect (the whole rect unless preserveAspect
    // fits a sprite into it).
    ScreenRect drawn_rect(const ScreenRect& rect) const;

    static void describe(ClassBuilder<UiImage>& c);
};

}  // namespace zd
