/*
 * Gives the action tests a shared text log as their witness: the interval and instant actions
 * append a line as they are driven, so a test can compare the exact order of events across several
 * actions. The actions only borrow the log pointer, so the log must outlive them, because even a
 * deletion writes to it.
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "VemoActionInterval.h"
#include "VemoActionInstant.h"

namespace vemo_test {

typedef std::vector<std::string> Log;

// %g keeps six significant digits and drops trailing zeros, so 1.0f logs as "1" and a sixth as
// "0.166667"; expected logs must be spelled that way.
inline std::string fmt(float t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", t);
    return buffer;
}

// An interval action that logs its starts, updates, stops and deletion.
struct Logged_Interval : vemo::Action_Interval {
    Logged_Interval(const std::string& name, float duration, Log* log)
        : vemo::Action_Interval(duration), name_(name), log_(log) {}
    ~Logged_Interval() override { log_->push_back(name_ + " deleted"); }
    void start_with_target(vemo::Entity* target) override {
        vemo::Action_Interval::start_with_target(target);
        log_->push_back(name_ + " start");
    }
    void update(float t) override { log_->push_back(name_ + " " + fmt(t)); }
    void stop() override {
        vemo::Action_Interval::stop();
        log_->push_back(name_ + " stop");
    }
    std::string name_;
    Log* log_;
};

// An instant action whose effect is the log line of its start.
struct Logged_Instant : vemo::Action_Instant {
    Logged_Instant(const std::string& name, Log* log) : name_(name), log_(log) {}
    void start_with_target(vemo::Entity* target) override {
        vemo::Action_Instant::start_with_target(target);
        log_->push_back(name_ + " start");
    }
    std::string name_;
    Log* log_;
};

}  // namespace vemo_test
