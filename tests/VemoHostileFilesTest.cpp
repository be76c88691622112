// Every file of tests/data/hostile, read as a game meets it (by the
// vemo_hostile_read program, in a child process): it loads, or it ends in the
// engine's own error that the folder's MANIFEST names; never by a signal,
// another exception or running out of the address space it is given, and
// well within a bound set to catch hangs, not to measure speed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves terabytes of shadow memory: no address-space
// limit can be set under it, so the sanitizer build runs the children without.
constexpr bool limit_address_space = false;
#else
constexpr bool limit_address_space = true;
#endif
constexpr rlim_t address_space = rlim_t(1) << 30;
constexpr double seconds_bound = 20.0;

const std::filesystem::path folder = std::filesystem::path(VEMO_TEST_DATA_DIR) / "hostile";

struct Entry {
    std::string reader;
    std::string file;
    std::string expected;
};

// MANIFEST: one line per file, "reader file expected"; # starts a comment.
std::vector<Entry> manifest() {
    std::vector<Entry> entries;
    std::ifstream in(folder / "MANIFEST");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Entry e;
        if (words >> e.reader >> e.file >> e.expected) entries.push_back(e);
    }
    return entries;
}

// The exit status vemo_hostile_read gives for each outcome.
const std::map<std::string, int> statuses = {{"loads", 0},           {"xml_error", 10},   {"render_error", 11},
                                             {"sound_error", 12},    {"scene_error", 13}, {"resource_error", 14},
                                             {"root_error", 15}};

struct Outcome {
    bool timed_out = false;
    int status = -1;  // the exit status, or -1 when a signal ended it
    int signal = 0;
    double seconds = 0;
    long peak_kb = 0;
    std::string errors;  // what the reading wrote to stderr: the engine's error
};

Outcome run(const Entry& e) {
    const std::string path = (folder / e.file).string();
    char errors_path[] = "/tmp/vemo_hostile_stderr_XXXXXX";
    const int errors_fd = mkstemp(errors_path);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (errors_fd >= 0) dup2(errors_fd, 2);
        if (limit_address_space) {
            const rlimit limit{address_space, address_space};
            setrlimit(RLIMIT_AS, &limit);
        }
        execl(VEMO_HOSTILE_READ, VEMO_HOSTILE_READ, e.reader.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Outcome out;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (done == pid) break;
        if (done < 0) {
            ADD_FAILURE() << "wait4 failed for " << e.file;
            return out;
        }
        if (out.seconds > seconds_bound) {
            out.timed_out = true;
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) out.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
    out.peak_kb = usage.ru_maxrss;
    if (errors_fd >= 0) {
        close(errors_fd);
        std::ifstream in(errors_path);
        out.errors.assign(std::istreambuf_iterator<char>(in), {});
        unlink(errors_path);
    }
    return out;
}

}  // namespace

TEST(Hostile_Files, EachEndsInTheEnginesOwnErrorOrLoads) {
    const std::vector<Entry> entries = manifest();
    ASSERT_FALSE(entries.empty()) << "no MANIFEST in " << folder;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.reader + " " + e.file);
        const auto expected = statuses.find(e.expected);
        ASSERT_NE(expected, statuses.end()) << "unknown outcome " << e.expected;
        const Outcome out = run(e);
        EXPECT_FALSE(out.timed_out) << "still running after " << seconds_bound << " s";
        EXPECT_EQ(out.signal, 0) << "ended by signal " << out.signal;
        EXPECT_EQ(out.status, expected->second) << "expected " << e.expected << "; " << out.errors;
        // A picture that does not load says which file of which imageset, and why.
        if (e.reader == "texture" && e.expected == "render_error") {
            EXPECT_NE(out.errors.find("CreateTexture failed "), std::string::npos) << out.errors;
            EXPECT_NE(out.errors.find("hostile.image\" of imageset \"Hostile\""), std::string::npos) << out.errors;
        }
        std::printf("%-12s %-36s status %3d  %6.2f s  peak %6.1f MB\n", e.reader.c_str(), e.file.c_str(), out.status,
                    out.seconds, out.peak_kb / 1024.0);
    }
}

// A file dropped into the folder without a line in the manifest would never be replayed.
TEST(Hostile_Files, EveryFileOfTheFolderIsInTheManifest) {
    std::set<std::string> listed;
    for (const Entry& e : manifest()) listed.insert(e.file);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == "MANIFEST" || name == "README.md") continue;
        EXPECT_TRUE(listed.count(name)) << name << " is not in the MANIFEST";
    }
    for (const std::string& name : listed) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name << " is missing";
}
