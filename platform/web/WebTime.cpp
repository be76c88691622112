// The page's clock, its sleep and the waits that give the browser its turn.
#include <emscripten.h>

#include "web/WebTurn.h"
#include "win32/WinTime.h"

namespace vemo_platform {

namespace {

// Resolves after the next animation frame, or after 100 ms when the page is
// hidden and animation frames stop: a hidden page's loop runs slowly.
EM_ASYNC_JS(void, vemo_web_wait_frame, (), {
    await new Promise(function(resolve) {
        var done = false;
        var finish = function() { if (!done) { done = true; resolve(); } };
        requestAnimationFrame(finish);
        setTimeout(finish, 100);
    });
});

EM_ASYNC_JS(void, vemo_web_wait_timer, (double milliseconds), {
    await new Promise(function(resolve) { setTimeout(resolve, milliseconds); });
});

// Only main's own stack can stop (calls through a try block's invoke_ frames
// included): not a callback of the page that runs while main waits.
EM_JS(int, vemo_web_can_wait, (), {
    return typeof Asyncify == 'object' && Asyncify.state === Asyncify.State.Normal && !Asyncify.currData ? 1 : 0;
});

// Beyond a wait's due time this much is taken as the page being slow, more as
// the browser holding it back.
constexpr double slack_ms = 100.0;
// Sleeps from this long on wait on the page's timer; shorter ones keep their
// accuracy and give the browser a turn when it has had none for a while.
constexpr DWORD timer_sleep_ms = 10;
constexpr double turn_every_ms = 8.0;

struct Page_Clock {
    double start = emscripten_get_now();
    double held_back = 0;
    double last_turn = start;

    void waited(double started, double due) {
        const double now = emscripten_get_now();
        const double longest = due + slack_ms;
        if (now - started > longest) held_back += now - started - longest;
        last_turn = now;
    }
};

Page_Clock& page_clock() {
    static Page_Clock clock;
    return clock;
}
// Started with the library, as the desktop's clock is.
const Page_Clock& started = page_clock();

}  // namespace

namespace web {

bool can_wait() { return vemo_web_can_wait() != 0; }

void wait_frame() {
    if (!can_wait()) return;
    const double start = emscripten_get_now();
    vemo_web_wait_frame();
    page_clock().waited(start, 100.0);
}

void wait_timer(double milliseconds) {
    if (!can_wait()) return;
    const double start = emscripten_get_now();
    vemo_web_wait_timer(milliseconds);
    page_clock().waited(start, milliseconds);
}

double since_turn() { return emscripten_get_now() - page_clock().last_turn; }

double game_clock() {
    const Page_Clock& c = page_clock();
    return emscripten_get_now() - c.start - c.held_back;
}

}  // namespace web

DWORD timeGetTime() {
    (void)started;
    return static_cast<DWORD>(static_cast<unsigned long long>(web::game_clock()));
}

DWORD GetTickCount() { return timeGetTime(); }

// A page has one thread: a long sleep lets the browser run meanwhile; a short
// one waits here, then gives the browser a turn when it has had none for
// turn_every_ms, so a game that sleeps 1 ms in a loop of its own does not
// freeze the page. That turn costs a timer round (about 4 ms in a busy page).
void Sleep(DWORD milliseconds) {
    if (milliseconds >= timer_sleep_ms && web::can_wait()) {
        web::wait_timer(milliseconds);
        return;
    }
    const double until = emscripten_get_now() + milliseconds;
    while (emscripten_get_now() < until) {
    }
    if (web::since_turn() >= turn_every_ms) web::wait_timer(0);
}

}  // namespace vemo_platform
