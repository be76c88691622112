// Runs an installed-style tool as a user would, from the shell, and keeps
// what it printed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace assets_test {

struct Tool_Run {
    int status = -1;
    std::string output;  // standard output and error together
};

inline std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline Tool_Run run_tool(const std::string& tool, const std::string& arguments) {
    Tool_Run r;
    const std::string command = quoted(tool) + " " + arguments + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return r;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) r.output += buffer;
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace assets_test
