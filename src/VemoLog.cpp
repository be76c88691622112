/*
 * Filters messages by a level and hands those that pass to an installed sink, or to stderr when
 * there is none. The level starts from the environment and is atomic, so the filter needs no lock.
 * The sink is guarded by a mutex.
 */
#include "VemoLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vemo {

namespace {

// The match is exact and case-sensitive: an unset variable or an unknown word such as "INFO" gives
// warnings.
Log::Level level_from_environment() {
    const char* env = std::getenv("VEMO_LOG");
    if (env == nullptr) return Log::level_warn;
    if (std::strcmp(env, "off") == 0 || std::strcmp(env, "0") == 0) return Log::level_off;
    if (std::strcmp(env, "info") == 0) return Log::level_info;
    return Log::level_warn;
}

// A local static is set up on first use, so logging works even while other globals are being
// constructed.
std::atomic<int>& current_level() {
    static std::atomic<int> level{level_from_environment()};
    return level;
}

std::mutex& sink_mutex() {
    static std::mutex m;
    return m;
}

Log::Sink& sink() {
    static Log::Sink s;
    return s;
}

void emit(Log::Level level, const std::string& message) {
    if (!Log::enabled(level)) return;
    std::lock_guard<std::mutex> lock(sink_mutex());
    if (sink()) {
        // The mutex is held during the call, so a sink must not log or replace itself.
        sink()(level, message);
        return;
    }
    std::fprintf(stderr, "vemo: %s: %s\n", level == Log::level_warn ? "warning" : "info", message.c_str());
    std::fflush(stderr);
}

}  // namespace

Log::Level Log::level() { return static_cast<Level>(current_level().load()); }

void Log::set_level(Level level) { current_level().store(level); }

bool Log::enabled(Level level) { return level != level_off && level <= Log::level(); }

void Log::reset_level() { current_level().store(level_from_environment()); }

void Log::warn(const std::string& message) { emit(level_warn, message); }

void Log::info(const std::string& message) { emit(level_info, message); }

void Log::set_sink(Sink s) {
    std::lock_guard<std::mutex> lock(sink_mutex());
    sink() = std::move(s);
}

}  // namespace vemo
