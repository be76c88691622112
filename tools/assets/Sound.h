// The demo's sound effects and music, synthesised into mono sample buffers
// and encoded as Ogg Vorbis.
#pragma once

#include <string>
#include <vector>

namespace assets {

const int sample_rate = 22050;

using Samples = std::vector<float>;  // mono, -1 .. 1

Samples make_click();
Samples make_pickup();
Samples make_hit();
Samples make_start();
// Two short looping pieces: a calm one for the menu, a lively one for the game.
Samples make_menu_music();
Samples make_game_music();

// Quality from -0.1 to 1; deterministic output for the same input.
bool write_ogg(const std::string& path, const Samples& samples, float quality);

}  // namespace assets
