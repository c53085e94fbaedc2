#pragma once
// Text standing in the world (signs, and the number labels over doors and
// drawers). The window draws one line of it centred on its object's position
// in its object's plane, characterSize metres tall whatever the object's
// scale, read by an eye looking along the object's forward (from behind it
// shows nothing), behind whatever of the scene stands in front of it. A
// backgroundColor that is not clear makes it a control: a round badge square
// to the screen (for labels kept square to the camera), shown over the scene
// as the rest of the UI is.
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd {

class Camera;

class TextMesh : public Component {
  public:
    std::string text;
    Colour color{1, 1, 1, 1};
    Colour backgroundColor{0, 0, 0, 0};
    float characterSize = 0.3f;  // metres, whatever the object's scale

    static void describe(ClassBuilder<TextMesh>& c) {
        c.field("text", &TextMesh::text)
            .field("color", &TextMesh::color)
            .field("backgroundColor", &TextMesh::backgroundColor)
            .field("characterSize", &TextMesh::characterSize);
    }
};

// Where a world point falls on a width x height screen (pixels, origin top
// left) and how many pixels a metre spans there; nullopt behind the camera.
struct ScreenPlace {
    vec2 at{0};
    float pixels_per_metre = 0;
};
std::optional<ScreenPlace> world_to_screen(const Camera& cam, vec3 point, int width, int height);

// The badge of a text mesh on the screen: its centre and the height of its
// line in pixels. nullopt when it is behind the camera.
struct TextPlace {
    vec2 centre{0};
    float height = 0;
    float width = 0;  // the badge: round for one or two characters, longer beyond
};
std::optional<TextPlace> place_text(const TextMesh& t, const Camera& cam, int width, int height);

}  // namespace zd
