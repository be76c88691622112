#pragma once

#include "VemoExport.h"

#include <functional>
#include <string>

namespace vemo {

// The engine's diagnostics: one line per event, "vemo: warning: ..." or
// "vemo: info: ...", on stderr. The environment variable VEMO_LOG chooses what
// is shown: "off", "warn" (the default) or "info". Logging never changes what
// the engine does; errors are still thrown as before.
class VEMO_API Log {
public:
    enum Level { level_off = 0, level_warn = 1, level_info = 2 };
    // Receives each line that passes the level (without the "vemo: ..." prefix).
    typedef std::function<void(Level level, const std::string& message)> Sink;

    // The level in force: set_level's, else VEMO_LOG's, else level_warn.
    static Level level();
    static void set_level(Level level);
    // Whether a message of that level would be shown.
    static bool enabled(Level level);
    // Reads VEMO_LOG again ("off", "warn", "info"; anything else means warn).
    static void reset_level();

    static void warn(const std::string& message);
    static void info(const std::string& message);

    // Sends the lines to sink instead of stderr; an empty sink restores stderr.
    static void set_sink(Sink sink);
};

}  // namespace vemo
