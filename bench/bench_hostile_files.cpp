// What each hostile file of tests/data/hostile costs to read as a game meets
// it: peak memory (the child process's maximum resident set, the engine's
// start-up of about 12 MB included) and wall time, one child process per read.
// The goal: every file under 256 MB and 5 s in a plain build.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "Hostile_Game.h"

namespace {

void read_in_child(benchmark::State& state, const std::string& reader, const std::string& file) {
    std::ifstream in(std::string(VEMO_HOSTILE_DIR) + "/" + file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double peak_mb = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            int status = 0;
            try {
                vemo_hostile::Hostile_Game game;
                game.read(reader, bytes);
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peak_mb = std::max(peak_mb, usage.ru_maxrss / 1024.0);
        state.counters["loaded"] = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    state.counters["peak_MB"] = peak_mb;
}

struct Register {
    Register() {
        std::ifstream manifest(std::string(VEMO_HOSTILE_DIR) + "/MANIFEST");
        std::string line;
        while (std::getline(manifest, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            std::string reader, file;
            if (!(words >> reader >> file)) continue;
            benchmark::RegisterBenchmark((reader + "/" + file).c_str(), read_in_child, reader, file)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    }
} register_files;

}  // namespace
