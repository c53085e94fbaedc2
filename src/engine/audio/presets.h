#pragma once
// The clip makers behind the "preset" names of sound descriptions; the table
// that names them is in audio_clip.cpp. Each fills `out` with its samples
// (any level: the clip is scaled to its "volume" afterwards).
#include <vector>

#include "engine/audio/synth.h"

namespace zd::synth {

using Make = void (*)(const Params&, std::vector<float>&);

// How many samples a clip of p.duration seconds has.
std::size_t frames_for(const Params& p);

// The animals: a child should know each one with closed eyes.
void make_trumpet(const Params& p, std::vector<float>& out);     // the elephant
void make_growl(const Params& p, std::vector<float>& out);       // the big cats
void make_chest_beat(const Params& p, std::vector<float>& out);  // the gorilla
void make_bellow(const Params& p, std::vector<float>& out);      // the stags
void make_honk(const Params& p, std::vector<float>& out);        // the flamingos
void make_hiss(const Params& p, std::vector<float>& out);        // the crocodiles
void make_birdsong(const Params& p, std::vector<float>& out);

// Things in the world.
void make_step_grass(const Params& p, std::vector<float>& out);
void make_step_paving(const Params& p, std::vector<float>& out);
void make_step_wood(const Params& p, std::vector<float>& out);
void make_wheels(const Params& p, std::vector<float>& out);  // loops
void make_bike_bell(const Params& p, std::vector<float>& out);
void make_brake(const Params& p, std::vector<float>& out);
void make_whistle(const Params& p, std::vector<float>& out);
void make_fountain(const Params& p, std::vector<float>& out);  // loops
void make_pond(const Params& p, std::vector<float>& out);      // loops
void make_city(const Params& p, std::vector<float>& out);      // loops
void make_crowd(const Params& p, std::vector<float>& out);     // loops
void make_door(const Params& p, std::vector<float>& out);
void make_drawer(const Params& p, std::vector<float>& out);
void make_till(const Params& p, std::vector<float>& out);
void make_shutter(const Params& p, std::vector<float>& out);
void make_throw(const Params& p, std::vector<float>& out);
void make_bite(const Params& p, std::vector<float>& out);
void make_soft_click(const Params& p, std::vector<float>& out);

// Music: a loop per place ("piece"), a sting per cutscene, the fanfares.
bool known_piece(const std::string& piece);
std::size_t piece_frames(const Params& p);
void make_piece(const Params& p, std::vector<float>& out);  // loops
void make_sting(const Params& p, std::vector<float>& out);
void make_fanfare(const Params& p, std::vector<float>& out);
void make_win(const Params& p, std::vector<float>& out);
void make_fail(const Params& p, std::vector<float>& out);

}  // namespace zd::synth
