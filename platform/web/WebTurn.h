// The browser's turn: a page runs on one thread, so the game's loop hands it
// back now and then (the module is built with Asyncify: the game's stack stops
// in the wait and goes on after it). The page's clock leaves out what the
// browser held the page back beyond a wait's due time (a hidden tab's timers
// run once a second, after some minutes once a minute): the game sees a short
// pause, never minutes in one step.
#pragma once

namespace vemo_platform {
namespace web {

// Whether the game's stack can stop here: false in a callback of the page
// that runs while main already waits.
bool can_wait();
// Up to the next animation frame, or 100 ms when the page is hidden and
// animation frames stop. No wait when can_wait() is false.
void wait_frame();
// `milliseconds` on the page's timer (0: the next turn of its event loop).
void wait_timer(double milliseconds);
// Real milliseconds since the last wait ended (since start before the first).
double since_turn();
// The game's clock: milliseconds since start, less what the browser held back.
double game_clock();

}  // namespace web
}  // namespace vemo_platform
