/*
 * Finds the folder the program runs from and the folder where a game keeps its user's settings, on
 * Windows, in a web page and on other systems. The platform blocks supply the separator, the
 * absolute-path test and folder creation, and the code after them is shared. Returned folders from
 * the native paths end in a separator, so a file name can be appended directly. Failures to find
 * or make a folder are thrown as root_error.
 */
#include "VemoGameFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "VemoException.h"

#if defined(_WIN32)
#include "Platform.h"
#elif defined(__EMSCRIPTEN__)
#include <sys/stat.h>

#include "web/WebFolders.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vemo {

namespace {

const char* const source_file = "src/VemoGameFolders";

#if defined(_WIN32)
const char separator = '\\';
bool is_separator(char c) { return c == '\\' || c == '/'; }
bool is_absolute(const std::string& p) {
    // A drive letter is enough: "C:data" counts as absolute, as do "\data" and "/data".
    return (p.size() >= 2 && p[1] == ':') || (!p.empty() && is_separator(p[0]));
}
bool make_folder(const std::string& p) {
    // A folder that is already there counts as success, so repeated calls work.
    return CreateDirectoryA(p.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}
#else
const char separator = '/';
bool is_separator(char c) { return c == '/'; }
bool is_absolute(const std::string& p) { return !p.empty() && p[0] == '/'; }
bool make_folder(const std::string& p) { return ::mkdir(p.c_str(), 0755) == 0 || errno == EEXIST; }
#endif

std::string with_separator(std::string p) {
    if (p.empty() || !is_separator(p.back())) p += separator;
    return p;
}

}  // namespace

std::string Game_Folders::executable_folder() {
#if defined(__EMSCRIPTEN__)
    // A page has no executable: its game's files are the packed data's folder.
    return vemo_platform::web::game_folder();
#else
    std::string path;
#if defined(_WIN32)
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        // A path that does not fit is cut and the buffer size returned, so only a smaller result
        // is complete. The buffer doubles from MAX_PATH until it has reached 32768.
        const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) break;
        if (n < buffer.size()) {
            path.assign(buffer.data(), n);
            break;
        }
        if (buffer.size() >= 32768) break;
        buffer.resize(buffer.size() * 2);
    }
#else
    std::vector<char> buffer(256);
    for (;;) {
        // readlink() adds no terminating null and does not report a cut path, so a completely
        // filled buffer means trying again with twice the size.
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) break;
        if (static_cast<size_t>(n) < buffer.size()) {
            path.assign(buffer.data(), static_cast<size_t>(n));
            break;
        }
        if (buffer.size() >= 65536) break;
        buffer.resize(buffer.size() * 2);
    }
#endif
    std::string::size_type cut = std::string::npos;
    for (std::string::size_type i = 0; i < path.size(); ++i) {
        if (is_separator(path[i])) cut = i;
    }
    if (path.empty() || cut == std::string::npos) {
        throw root_error("Game_Folders::executable_folder -- the system does not tell where the game's program is",
                         __LINE__, source_file);
    }
    // The separator at cut is kept: "/opt/game/run" gives "/opt/game/".
    return path.substr(0, cut + 1);
#endif
}

std::string Game_Folders::beside_executable(const std::string& path) {
    if (is_absolute(path)) return path;
    return executable_folder() + path;
}

std::string Game_Folders::user_config_folder(const std::string& game) {
    // The name must be a single folder: separators, a colon or ".." would lead out of the
    // configuration folder.
    bool bad = game.empty() || game == "." || game == "..";
    for (char c : game) bad = bad || c == '/' || c == '\\' || c == ':';
    if (bad) {
        throw root_error("Game_Folders::user_config_folder -- \"" + game + "\" is not a folder name", __LINE__,
                         source_file);
    }
    std::string base;
#if defined(_WIN32)
    if (const char* appdata = std::getenv("APPDATA")) base = appdata;
#else
    // A relative XDG_CONFIG_HOME is ignored and HOME is used instead.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && is_absolute(xdg)) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = with_separator(home) + ".config";
        // make_folder() creates one level only, so .config must exist before the game's folder. A
        // failure here shows up when that folder is made.
        make_folder(base);
    }
#endif
    if (base.empty()) {
        throw root_error("Game_Folders::user_config_folder -- the user has no configuration folder", __LINE__,
                         source_file);
    }
    const std::string folder = with_separator(base) + game;
    if (!make_folder(folder)) {
        throw root_error("Game_Folders::user_config_folder -- " + folder + " could not be made: " + std::strerror(errno),
                         __LINE__, source_file);
    }
    return with_separator(folder);
}

}  // namespace vemo
