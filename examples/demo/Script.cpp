/*
 * Turns the text of a play session into a list of events ordered by frame. Loading reads the whole
 * file and hands it to the parser, which looks up key and button names in two tables and splits
 * short forms such as click into plain events. A bad line throws with its number, so no half-read
 * script gets out. The playback walks the list with one index and the last frame is read from its
 * end, so both depend on the final sort.
 */
#include "Script.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace demo {

int key_code(const std::string& name) {
    static const struct {
        const char* name;
        int code;
    } keys[] = {{"LEFT", 0x25}, {"UP", 0x26},     {"RIGHT", 0x27}, {"DOWN", 0x28},
                {"ESCAPE", 0x1B}, {"RETURN", 0x0D}, {"SPACE", 0x20}};
    for (const auto& k : keys)
        if (name == k.name) return k.code;
    // Virtual-key codes of capital letters and digits equal their ASCII codes, so "P" gives 0x50.
    // Lower-case names fall through to 0.
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return name[0];
    return 0;
}

int pad_button(const std::string& name) {
    static const struct {
        const char* name;
        int button;
    } buttons[] = {{"A", 0},     {"B", 1},     {"X", 2},      {"Y", 3},     {"BACK", 4},
                   {"START", 6}, {"UP", 11},   {"DOWN", 12},  {"LEFT", 13}, {"RIGHT", 14}};
    for (const auto& b : buttons)
        if (name == b.name) return b.button;
    // 0 is a real button here, A, so a failed lookup needs a negative value, and the caller tests
    // for < 0 where the key lookup is tested for 0.
    return -1;
}

Script Script::load(const std::string& path) {
    // Binary mode leaves line ends as they are in the file; the parser drops the '\r' itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the script " + path);
    std::stringstream text;
    text << file.rdbuf();
    return parse(text.str());
}

Script Script::parse(const std::string& text) {
    Script script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();  // a script saved on Windows
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        int frame;
        std::string command;
        if (!(words >> frame)) {
            std::string rest;
            // The failed read leaves words unusable, so a fresh stream looks at the line again.
            // Blank and comment-only lines hold no word and are skipped, though still counted,
            // while "click 5 6" is refused for its missing frame.
            if (std::istringstream(line) >> rest) throw std::runtime_error("script line " + std::to_string(number) + ": no frame number");
            continue;
        }
        // Returns the exception instead of throwing it, so that each call site shows its own
        // throw.
        auto fail = [&](const std::string& why) {
            return std::runtime_error("script line " + std::to_string(number) + ": " + why);
        };
        if (frame < 0) throw fail("negative frame");
        if (!(words >> command)) throw fail("no command");
        auto point = [&](Script_Event& e) {
            if (!(words >> e.x >> e.y)) throw fail(command + " wants x and y");
        };
        auto key = [&](Script_Event& e) {
            std::string name;
            if (!(words >> name) || (e.key = key_code(name)) == 0) throw fail(command + " wants a key name");
        };
        Script_Event e;
        e.frame = frame;
        e.kind = Script_Event::move;
        if (command == "move") {
            point(e);
            script.events_.push_back(e);
        } else if (command == "down" || command == "up") {
            e.kind = command == "down" ? Script_Event::down : Script_Event::up;
            script.events_.push_back(e);
        } else if (command == "click") {
            // One event is pushed three times with changes in between: "10 click 5 6" gives a move
            // and a down in frame 10 and an up in frame 11. The move has to come first, because
            // playback presses at the last pointer position.
            point(e);
            script.events_.push_back(e);
            e.kind = Script_Event::down;
            script.events_.push_back(e);
            e.kind = Script_Event::up;
            e.frame = frame + 1;
            script.events_.push_back(e);
        } else if (command == "hold" || command == "release" || command == "key") {
            key(e);
            e.kind = command == "release" ? Script_Event::release : Script_Event::hold;
            script.events_.push_back(e);
            // "20 key P" holds P in frame 20 and releases it in frame 21; a plain hold lasts until
            // the script releases it.
            if (command == "key") {
                e.kind = Script_Event::release;
                e.frame = frame + 1;
                script.events_.push_back(e);
            }
        } else if (command == "pad") {
            std::string what;
            if (!(words >> what)) throw fail("pad wants plug, unplug, hold, release, tap or stick");
            if (what == "plug" || what == "unplug") {
                e.kind = what == "plug" ? Script_Event::pad_plug : Script_Event::pad_unplug;
                script.events_.push_back(e);
            } else if (what == "hold" || what == "release" || what == "tap") {
                std::string name;
                if (!(words >> name) || (e.key = pad_button(name)) < 0) throw fail("pad " + what + " wants a pad button");
                e.kind = what == "release" ? Script_Event::pad_release : Script_Event::pad_hold;
                script.events_.push_back(e);
                // A tap works like key: the release reuses the event and its button, one frame
                // later.
                if (what == "tap") {
                    e.kind = Script_Event::pad_release;
                    e.frame = frame + 1;
                    script.events_.push_back(e);
                }
            } else if (what == "stick") {
                if (!(words >> e.x >> e.y) || e.x < -1 || e.x > 1 || e.y < -1 || e.y > 1)
                    throw fail("pad stick wants x and y, each -1 .. 1");
                e.kind = Script_Event::pad_stick;
                script.events_.push_back(e);
            } else {
                throw fail("unknown pad command " + what);
            }
        } else if (command == "shot") {
            e.kind = Script_Event::shot;
            if (!(words >> e.name)) throw fail("shot wants a name");
            script.events_.push_back(e);
        } else {
            throw fail("unknown command " + command);
        }
    }
    // Lines may come in any frame order, and a click's up in frame 11 is pushed before a following
    // line for frame 10. The sort must be stable: events of one frame keep their written order, so
    // a click's move stays ahead of its down.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Script_Event& a, const Script_Event& b) { return a.frame < b.frame; });
    return script;
}

// Goes through the whole list and copies the matches; a frame without events gives an empty
// vector.
std::vector<Script_Event> Script::at(int frame) const {
    std::vector<Script_Event> out;
    for (const Script_Event& e : events_)
        if (e.frame == frame) out.push_back(e);
    return out;
}

}  // namespace demo
