/*
 * Checks which messages the logger lets through, how VEMO_LOG picks its level, and the exact text
 * that reaches standard error. The level and the variable are shared by the whole process, so a
 * scoped helper changes them and its destructor restores them. The filtering test uses a capture
 * object instead, which takes the level and collects the messages.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "VemoLog.h"
#include "support/LogCapture.h"
#include "support/Environment.h"

using vemo::Log;

namespace {

// Sets VEMO_LOG for the test and rereads it; puts both back afterwards.
class Log_Environment {
public:
    explicit Log_Environment(const char* value) : previous_(Log::level()) {
        // The value is copied, since changing the variable may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv("VEMO_LOG")) {
            saved_ = old;
            had_ = true;
        }
        if (value) {
            vemo_test::set_env("VEMO_LOG", value);
        } else {
            vemo_test::unset_env("VEMO_LOG");
        }
        Log::reset_level();
    }
    ~Log_Environment() {
        if (had_) {
            vemo_test::set_env("VEMO_LOG", saved_.c_str());
        } else {
            vemo_test::unset_env("VEMO_LOG");
        }
        // Set directly rather than reread: the earlier level may have come from code, not from the
        // variable.
        Log::set_level(previous_);
    }

private:
    Log::Level previous_;
    std::string saved_;
    // Tells an unset variable from one set to an empty string.
    bool had_ = false;
};

}  // namespace

TEST(Log, TheEnvironmentChoosesTheLevelAndWarnIsTheDefault) {
    struct Case {
        const char* value;
        Log::Level level;
    };
    const Case cases[] = {{nullptr, Log::level_warn}, {"off", Log::level_off}, {"warn", Log::level_warn},
                          {"info", Log::level_info}, {"loud", Log::level_warn}, {"", Log::level_warn}};
    for (const Case& c : cases) {
        Log_Environment env(c.value);
        EXPECT_EQ(Log::level(), c.level) << (c.value ? c.value : "(unset)");
    }
}

TEST(Log, EachLevelShowsItsOwnMessagesAndThoseAboveIt) {
    struct Case {
        Log::Level level;
        size_t warnings, infos;
    };
    const Case cases[] = {{Log::level_off, 0, 0}, {Log::level_warn, 1, 0}, {Log::level_info, 1, 1}};
    for (const Case& c : cases) {
        vemo_test::Log_Capture log(c.level);
        Log::warn("careful");
        Log::info("for your information");
        EXPECT_EQ(log.warnings.size(), c.warnings) << c.level;
        EXPECT_EQ(log.infos.size(), c.infos) << c.level;
        // EXPECT_EQ does not stop the test, so the index needs its own guard.
        if (!log.warnings.empty()) {
            EXPECT_EQ(log.warnings[0], "careful");
        }
    }
}

TEST(Log, LinesGoToStandardErrorWithTheirKind) {
    Log_Environment env("info");
    testing::internal::CaptureStderr();
    Log::warn("a trap");
    Log::info("a fact");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "vemo: warning: a trap\nvemo: info: a fact\n");
}
