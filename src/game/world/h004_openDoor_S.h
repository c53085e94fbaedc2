#pragma once
// The finder: a box trigger that rides on the player's character, labels the
// doors and drawers (tags "DOOR" and "DRAWER") around it with numbers while
// the character walks, and toggles the one whose number is typed (with
// "Fire2" held, the digits reach labels 10 to 19) or whose label is tapped.
//
// Whether the character walks comes from a sampler: every 0.2 s it notes the
// parent's position, and dis is how far that moved since the sample before.
// Labels are built, refreshed and removed only while dis > 0.1, so a child
// standing still keeps whatever stands.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd {
class Collider;
}

namespace zd::game {

class h004_openDoor_S : public Component {
  public:
    std::vector<ObjectRef> allDoor;     // label n toggles element n - 1
    std::vector<ObjectRef> keyNumbers;  // the labels, same order and length
    ObjectRef keyNumberP;               // label template: a TextMesh and h004_findCam
    bool on = true;                     // no labels stand: they may be built
    bool colliderOn = true;             // the sampler is idle

    static void describe(ClassBuilder<h004_openDoor_S>& c) {
        c.field("allDoor", &h004_openDoor_S::allDoor)
            .field("keyNumbers", &h004_openDoor_S::keyNumbers)
            .field("keyNumberP", &h004_openDoor_S::keyNumberP)
            .field("on", &h004_openDoor_S::on)
            .field("colliderOn", &h004_openDoor_S::colliderOn)
            .sequence("waitMoveCheck", &h004_openDoor_S::sample_window);
    }

    // Notes the parent's position, waits waitTime seconds, then hands it on as
    // the previous sample and lets the next one start.
    Sequence waitMoveCheck(float waitTime);

    float moved() const { return dis; }
    std::int32_t counted() const { return keyCount; }

  protected:
    void on_first_active() override;
    void on_frame() override;
    void on_trigger_stay(Collider& other) override;

  private:
    Sequence sample_window() { return waitMoveCheck(kSampleWindow); }
    static constexpr float kSampleWindow = 0.2f;
    static constexpr float kMovingDistance = 0.1f;

    // The door and drawer parts touching the box, in creation order. With
    // pass_first, the first collider of any kind touching it is passed over.
    std::vector<Collider*> parts_in_box(bool pass_first) const;
    // The same, of the parts wanted(part) picks, and no more than most of
    // them: the touch test, the costly part, is run on no others.
    template <class Wanted>
    std::vector<Collider*> parts_in_box(bool pass_first, Wanted wanted, std::size_t most) const;
    void read_keys();
    void read_taps();
    void toggle(std::size_t index);
    void build_labels();
    void refresh();
    void remove_labels();
    vec3 parent_position() const;

    std::int32_t keyCount = 0;
    std::int32_t allCount = 0;
    vec3 triggerCollider{1};
    vec3 half{0.5f};
    vec3 parentNowPosition{0};
    vec3 parentLastPosition{0};
    float dis = 0;
};

}  // namespace zd::game
