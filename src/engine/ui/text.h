#pragma once
// A text label. Changing the text writes a `text` event {path, text}, so that
// subtitles and counters can be followed in the event stream.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_types.h"

namespace zd {

template <class C>
class ClassBuilder;

class Text : public Component {
  public:
    std::int32_t fontSize = 24;  // reference pixels
    Colour color{0.1f, 0.1f, 0.1f, 1};
    TextAlign alignment = TextAlign::TopLeft;
    bool raycastTarget = false;  // labels let the pointer through to what is under them

    const std::string& text() const { return text_; }
    // Writes the event only when the text really changes.
    void set_text(std::string_view text);

    static void describe(ClassBuilder<Text>& c);

  private:
    std::string text_;
};

}  // namespace zd
