// Reading a whole file, as the benchmarks that load from disk do.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vemo_bench {

// The file's bytes; empty when it cannot be read.
inline std::vector<char> read_file(const std::string& path) {
    std::vector<char> v;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return v;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) v.insert(v.end(), buf, buf + n);
    std::fclose(f);
    return v;
}

}  // namespace vemo_bench
