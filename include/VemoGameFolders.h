#pragma once

#include "VemoExport.h"

#include <string>

namespace vemo {

// Where a game's files are, whatever folder it was started from (a desktop
// shortcut, a launcher, a terminal elsewhere). Paths end with the platform's
// separator, so a file name appends directly.
class VEMO_API Game_Folders {
public:
    // The folder of the game's executable: read-only data (vemo.cfg, data/)
    // ships beside it. Throws root_error when the system cannot tell.
    static std::string executable_folder();
    // `path` inside the executable's folder; an absolute path stays as it is.
    static std::string beside_executable(const std::string& path);
    // The user's folder for the game's own settings, made when missing:
    // %APPDATA%\<game>\ on Windows, $XDG_CONFIG_HOME/<game>/ (or
    // ~/.config/<game>/) elsewhere. For save_config in a game installed
    // read-only. `game` is one folder name: empty, "." , ".." or a name with a
    // separator throws root_error, as does a folder that cannot be made.
    static std::string user_config_folder(const std::string& game);
};

}  // namespace vemo
