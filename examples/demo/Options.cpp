/*
 * Turns the command line into an Options value in one left-to-right pass. The first mistake stores
 * a message in error and ends the pass, so the options before it stay set, those after it keep
 * their defaults, and the caller has to look at error.
 */
#include "Options.h"

#include <cstdlib>

namespace demo {

Options Options::parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again as an option. As the last argument, "--out" has nothing after it and sets error.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                o.error = arg + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--frames") {
            if (!value(text)) break;
            char* end = nullptr;
            const long n = std::strtol(text.c_str(), &end, 10);
            // strtol stops at the first character it can't use: "12x" leaves end on the x and an
            // empty text leaves it at the start. The upper bound keeps the cast to int in range.
            if (end == text.c_str() || *end != '\0' || n <= 0 || n > 10000000) {
                o.error = "--frames wants a positive whole number, not " + text;
                break;
            }
            o.frames = static_cast<int>(n);
        } else if (arg == "--script") {
            if (!value(o.script)) break;
        } else if (arg == "--out") {
            if (!value(o.out)) break;
        } else if (arg == "--assets") {
            if (!value(o.assets)) break;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else {
            o.error = "unknown option " + arg;
            break;
        }
    }
    return o;
}

const char* Options::usage() {
    return "usage: demo [--headless] [--frames N] [--script FILE] [--out DIR] [--assets DIR]\n"
           "  --headless     no window or sound card: play the script, write screenshots and sound\n"
           "  --frames N     stop after N frames\n"
           "  --script FILE  scripted input (see session.script)\n"
           "  --out DIR      where screenshots and the sound recording go (default demo-output)\n"
           "  --assets DIR   the folder made by vemo_assets (default: the build's)\n";
}

}  // namespace demo
