// Collects the engine's log lines instead of printing them, at the warn
// level unless told otherwise, and puts the log back as it was afterwards.
#pragma once

#include <string>
#include <vector>

#include "VemoLog.h"

namespace vemo_test {

class Log_Capture {
public:
    explicit Log_Capture(vemo::Log::Level level = vemo::Log::level_warn) : previous_(vemo::Log::level()) {
        vemo::Log::set_level(level);
        vemo::Log::set_sink([this](vemo::Log::Level l, const std::string& m) {
            (l == vemo::Log::level_warn ? warnings : infos).push_back(m);
        });
    }
    ~Log_Capture() {
        vemo::Log::set_sink(nullptr);
        vemo::Log::set_level(previous_);
    }
    Log_Capture(const Log_Capture&) = delete;
    Log_Capture& operator=(const Log_Capture&) = delete;

    // All warnings, one per line, for failure messages.
    std::string text() const {
        std::string out;
        for (const std::string& w : warnings) out += w + "\n";
        return out;
    }

    std::vector<std::string> warnings;
    std::vector<std::string> infos;

private:
    vemo::Log::Level previous_;
};

}  // namespace vemo_test
