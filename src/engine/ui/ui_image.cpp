#include "engine/ui/ui_image.h"

#include "engine/reflect/registry.h"

namespace zd {

void UiImage::describe(ClassBuilder<UiImage>& c) {
    c.field("sprite", &UiImage::sprite)
        .field("color", &UiImage::color)
        .field("raycastTarget", &UiImage::raycastTarget)
        .field("fillAmount", &UiImage::fillAmount);
}

}  // namespace zd
