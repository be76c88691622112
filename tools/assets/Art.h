// The demo's pictures, drawn from shapes: each function paints its atlas
// and returns the named areas the imageset file lists.
#pragma once

#include <vector>

#include "Canvas.h"
#include "Definitions.h"

namespace assets {

// Buttons in four looks, check boxes, the mouse pointer, a progress bar,
// a panel and a white patch for tinted overlays.
std::vector<Image_Def> draw_ui(Canvas& canvas);
// The ship, stars, meteors, bursts, hearts, twinkles and a planet.
std::vector<Image_Def> draw_sprites(Canvas& canvas);
// The night sky behind every screen.
void draw_sky(Canvas& canvas);
// The moon's surface along the bottom of the game screen.
void draw_ground(Canvas& canvas);

}  // namespace assets
