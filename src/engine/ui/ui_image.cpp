#include "engine/ui/image.h"

#include "engine/reflect/registry.h"

namespace zd {

void Image::describe(ClassBuilder<Image>& c) {
    c.field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("raycastTarget", &Image::raycastTarget)
        .field("fillAmount", &Image::fillAmount);
}

}  // namespace zd
