#pragma once
// The light and the sky follow the day of the story. Each moment is an
// object (a chapter, a stage of it) with the sun's colour, strength and
// angle, the ambient light and the sky's colour that go with it; the first
// moment listed whose object is active holds, and the light eases over to a
// new one in blend seconds. The sky is the colour the drawing camera clears
// to, whichever camera that is.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/render/light.h"

namespace zd::game {

class Story_Light : public Component {
  public:
    CompRef<Light> sun;
    std::vector<ObjectRef> moments;
    std::vector<Colour> sunColours;
    std::vector<float> intensities;
    std::vector<Colour> ambients;
    std::vector<Colour> skies;
    std::vector<vec3> sunAngles;  // the sun object's rotation, Euler degrees
    float blend = 1.5f;

    static void describe(ClassBuilder<Story_Light>& c);

    int current() const { return current_; }  // the moment that holds, -1 for none

  protected:
    void on_after_frame() override;

  private:
    struct Mood {
        Colour sun, ambient, sky;
        float intensity = 1;
        quat angle{1, 0, 0, 0};
    };
    Mood mood_of(int i, const Mood& fallback) const;
    void show(const Mood& m);
    int current_ = -1;
    float eased_ = 1;  // 0 at a change of moment, 1 once there
    Mood from_, to_, now_;
    bool have_now_ = false;
    bool picked_any_ = false;
};

}  // namespace zd::game
