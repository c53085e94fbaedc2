/*
 * Stores a label's text and reports real changes to the world's trace.
 */
#include "engine/ui/text.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace zd {

void Text::set_text(std::string_view text) {
    if (text == text_) return;
    // The copy is complete before the old text goes, so the argument may be a view into text_
    // itself.
    text_ = std::string(text);
    Trace& t = world().trace();
    // The object's path is only worked out while tracing is on.
    if (t.enabled()) t.emit("text", {{"path", object().path()}, {"text", text_}});
}

void Text::describe(ClassBuilder<Text>& c) {
    std::vector<std::string> aligns(std::begin(kTextAlignNames), std::end(kTextAlignNames));
    c.field("text", &Text::text_)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .enum_field("alignment", &Text::alignment, aligns)
        .field("raycastTarget", &Text::raycastTarget);
}

}  // namespace zd
