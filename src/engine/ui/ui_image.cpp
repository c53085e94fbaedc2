/*
 * Registers the image's fields under their names and fits a sprite's proportions into the rect it
 * is drawn in.
 */
#include "engine/ui/ui_image.h"

#include "engine/core/registry.h"

namespace zd {

void UiImage::describe(ClassBuilder<UiImage>& c) {
    c.field("sprite", &UiImage::sprite)
        .field("color", &UiImage::color)
        .field("raycastTarget", &UiImage::raycastTarget)
        .field("fillAmount", &UiImage::fillAmount)
        .field("preserveAspect", &UiImage::preserveAspect);
}

ScreenRect UiImage::drawn_rect(const ScreenRect& rect) const {
    if (!preserveAspect || !sprite || sprite->width <= 0 || sprite->height <= 0 || rect.w <= 0 || rect.h <= 0)
        return rect;
    // A 200x100 sprite in a 100x100 rect has aspect 2: the width stays 100, the height becomes 50
    // and y moves down by 25.
    float aspect = float(sprite->width) / float(sprite->height);
    float w = rect.w, h = rect.h;
    if (w / h > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    return {rect.x + (rect.w - w) * 0.5f, rect.y + (rect.h - h) * 0.5f, w, h};
}

}  // namespace zd
