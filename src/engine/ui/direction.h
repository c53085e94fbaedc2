#pragma once
// The axis and sense along which a slider or scrollbar grows.
#include "engine/core/math.h"
#include "engine/ui/ui_types.h"

namespace zd {

enum class UiDirection : int { LeftToRight, RightToLeft, TopToBottom, BottomToTop };
inline const char* const kUiDirectionNames[] = {"LeftToRight", "RightToLeft", "TopToBottom",
                                                "BottomToTop"};

// Where p lies along r in direction d: 0 at the start edge, 1 at the end, clamped.
float fraction_along(vec2 p, const ScreenRect& r, UiDirection d);
// The part of r between fractions t0 and t1 along d.
ScreenRect span_along(const ScreenRect& r, UiDirection d, float t0, float t1);
// The length of r along d.
float extent_along(const ScreenRect& r, UiDirection d);

}  // namespace zd
