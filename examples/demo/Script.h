// A scripted play session: what the player does, frame by frame.
//
// One command per line, after the number of the frame it happens in:
//   <frame> move <x> <y>      the pointer moves to a point of the window
//   <frame> down | up         the left mouse button goes down or up
//   <frame> click <x> <y>     move there, press, and release a frame later
//   <frame> hold <key>        a key goes down (LEFT, RIGHT, UP, DOWN, P, ESCAPE, RETURN, SPACE, A..Z)
//   <frame> release <key>     and comes up again
//   <frame> key <key>         hold, and release a frame later
//   <frame> shot <name>       save the picture of that frame as <name>.png
//   <frame> pad plug | unplug  a gamepad (the first) is plugged in or out
//   <frame> pad hold <button>  a pad button goes down (A, B, X, Y, START, BACK, UP, DOWN, LEFT, RIGHT: the d-pad)
//   <frame> pad release <button>, pad tap <button>   up again; down and up a frame later
//   <frame> pad stick <x> <y>  the left stick, -1 .. 1 each
// '#' starts a comment.
#pragma once

#include <string>
#include <vector>

namespace demo {

struct Script_Event {
    enum Kind { move, down, up, hold, release, shot, pad_plug, pad_unplug, pad_hold, pad_release, pad_stick };
    int frame = 0;
    Kind kind = move;
    float x = 0, y = 0;
    int key = 0;       // Win32 virtual-key code, or the pad button (vemo::Gamepad_Button)
    std::string name;  // screenshot name
};

class Script {
public:
    // Throws std::runtime_error naming the line that is wrong.
    static Script load(const std::string& path);
    static Script parse(const std::string& text);

    const std::vector<Script_Event>& events() const { return events_; }
    int last_frame() const { return events_.empty() ? 0 : events_.back().frame; }
    // The events of one frame, in the order written.
    std::vector<Script_Event> at(int frame) const;

private:
    std::vector<Script_Event> events_;  // ordered by frame
};

// The virtual-key code of a key name, or 0.
int key_code(const std::string& name);
// The pad button of a name, or -1.
int pad_button(const std::string& name);

}  // namespace demo
