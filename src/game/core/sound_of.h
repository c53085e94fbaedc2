#pragma once
// A task's moment heard: the AudioSource on the object that does it (the
// till at the ticket booth, the camera's shutter, the train's whistle, the
// hand that throws) plays, when the content gave it one.
namespace zd {
class Object;
}

namespace zd::game {

// Plays the first AudioSource of the object, if it has one and may play.
void play_sound_of(Object& object);

}  // namespace zd::game
