#include "game/settings/Subtitle_Size.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_mixer.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/core/player_settings.h"

namespace zd::game {

namespace {

// Advances in ems of the game's bold face, by kind of letter, a few percent
// on the wide side.
float advance(unsigned char c) {
    if (c == ' ') return 0.36f;
    if (std::string_view("il.,:;'!|").find(char(c)) != std::string_view::npos) return 0.36f;
    if (std::string_view("fjtrI()-\"").find(char(c)) != std::string_view::npos) return 0.48f;
    if (std::string_view("mwMW").find(char(c)) != std::string_view::npos) return 1.08f;
    if (c >= 'A' && c <= 'Z') return 0.8f;
    if (c >= 0x80) return 0.4f;  // one byte of a longer character: they add up
    return 0.7f;
}

float width_of(std::string_view word, float font_size) {
    float w = 0;
    for (char c : word) w += advance(static_cast<unsigned char>(c));
    return w * 0.86f * font_size;
}

}  // namespace

void Subtitle_Size::describe(ClassBuilder<Subtitle_Size>& c) {
    c.field("scaleSelf", &Subtitle_Size::scaleSelf)
        .field("maxWidth", &Subtitle_Size::maxWidth)
        .field("padding", &Subtitle_Size::padding)
        .field("ducksMusic", &Subtitle_Size::ducksMusic);
}

int Subtitle_Size::lines_needed(const std::string& text, float font_size, float width) {
    if (text.empty()) return 0;
    if (!(width > 0)) return 1;
    int lines = 0;
    std::size_t start = 0;
    // Each line of the text on its own, broken between words as the drawing does.
    while (start <= text.size()) {
        std::size_t eol = text.find('\n', start);
        if (eol == std::string::npos) eol = text.size();
        std::string_view line(text.data() + start, eol - start);
        int here = 1;
        float used = 0;
        std::size_t at = 0;
        while (at < line.size()) {
            std::size_t end = line.find(' ', at);
            if (end == std::string_view::npos) end = line.size();
            float word = width_of(line.substr(at, end - at), font_size);
            float gap = used > 0 ? width_of(" ", font_size) : 0;
            if (used > 0 && used + gap + word > width) {
                ++here;
                used = word;
            } else {
                used += gap + word;
            }
            // A word wider than the box breaks inside itself.
            while (used > width && word > width) {
                ++here;
                used -= width;
                word -= width;
            }
            at = end + 1;
        }
        lines += here;
        start = eol + 1;
    }
    return lines;
}

void Subtitle_Size::on_enabled() {
    capture();
    refresh();
}

void Subtitle_Size::capture() {
    if (captured_) return;
    captured_ = true;
    if (const UiRect* r = object().get_component<UiRect>()) base_size_ = r->sizeDelta;
    base_scale_ = object().local_scale();
    for (const Text* t : object().get_components_in_children<Text>(true))
        base_fonts_.push_back(t->fontSize);
}

std::string Subtitle_Size::texts() const {
    std::string all;
    for (const Text* t : object().get_components_in_children<Text>(true)) {
        all += t->text();
        all += '\n';
    }
    return all;
}

void Subtitle_Size::on_after_frame() {
    refresh();
    if (ducksMusic && !fitted_texts_.empty())
        if (AudioMixer* mixer = world().service<AudioMixer>()) mixer->duck_this_frame();
}

void Subtitle_Size::refresh() {
    int size = subtitle_size(world());
    if (size == fitted_size_ && texts() == fitted_texts_) return;
    apply(size);
}

void Subtitle_Size::apply(int size) {
    capture();
    fitted_size_ = size;
    fitted_texts_ = texts();
    const float s = subtitle_scale(size);
    float sx = s;
    if (maxWidth > 0 && base_size_.x > 0 && base_size_.x * s > maxWidth)
        sx = std::max(1.0f, maxWidth / base_size_.x);
    std::vector<Text*> all = object().get_components_in_children<Text>(true);
    // Scaled, the element keeps its layout and everything in it grows on
    // screen by (sx, s); sized, its rect and fonts take the factors.
    const vec2 grow = scaleSelf ? vec2(1) : vec2(sx, s);
    if (scaleSelf)
        object().set_local_scale(base_scale_ * vec3(sx, s, 1));
    else
        for (std::size_t i = 0; i < all.size() && i < base_fonts_.size(); ++i)
            all[i]->fontSize = std::int32_t(std::lround(float(base_fonts_[i]) * s));
    UiRect* panel = object().get_component<UiRect>();
    if (!panel) return;
    const vec2 size_now = base_size_ * grow;

    // Texts laid out in the element's rect (on it or on its children) that
    // grow with its height may ask for more of it. Lengths below are in the
    // element's own units; the screen shows them `screen` times larger.
    const vec2 screen = scaleSelf ? vec2(sx, s) : vec2(1);
    float extra = 0;
    for (std::size_t i = 0; i < all.size() && i < base_fonts_.size(); ++i) {
        const Text* t = all[i];
        const Object& o = t->object();
        const UiRect* box = o.get_component<UiRect>();
        if (!box || t->text().empty()) continue;
        vec2 span{1, 1}, add{0, 0};
        if (&o != &object()) {
            if (o.parent() != &object()) continue;
            span = box->anchorMax - box->anchorMin;
            add = box->sizeDelta;
        }
        const float font = float(t->fontSize);
        const float w = span.x * size_now.x + add.x;
        const float h = span.y * size_now.y + add.y;
        int lines = lines_needed(t->text(), font * screen.y, w * screen.x);
        float needed = float(lines) * font + 2 * padding;
        if (span.y > 0 && needed > h) extra = std::max(extra, needed - h);
    }
    panel->sizeDelta = {size_now.x, size_now.y + extra};
}

}  // namespace zd::game
