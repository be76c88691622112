// The demo's command line.
//
//   demo [--headless] [--frames N] [--script FILE] [--out DIR] [--assets DIR]
//
// Without a display (or with --headless) the demo plays itself from the
// script for N frames and writes its screenshots and the mixed sound to
// the output folder. With a display it opens a window; a person plays, or
// the script does when one is given.
#pragma once

#include <string>

namespace demo {

struct Options {
    bool headless = false;
    int frames = 0;  // 0: until the game quits (headless: the script's last frame + 1 s)
    std::string script;
    std::string out = "demo-output";
    std::string assets;
    bool help = false;
    std::string error;  // not empty when the command line is wrong

    static Options parse(int argc, char** argv);
    static const char* usage();
};

}  // namespace demo
