#include "web/WebFolders.h"

#include <emscripten.h>

#include <vector>

namespace vemo_platform {
namespace web {

namespace {

// Writes the folder to `out` (at most `size` bytes with the terminating zero);
// returns the bytes it needs.
EM_JS(int, vemo_web_game_folder, (char* out, int size), {
    var folder = Module['vemoGameFolder'];
    if (typeof folder != 'string' || folder.charAt(0) != '/') {
        folder = '/';
        // Under Node, a program on the real file system finds its .js there.
        var node = typeof process == 'object' && process.versions && process.versions.node;
        if (node && typeof scriptDirectory == 'string' && scriptDirectory.charAt(0) == '/') {
            try {
                if (FS.analyzePath(scriptDirectory).exists)
                    folder = scriptDirectory;
            } catch (e) {}
        }
    }
    if (folder.charAt(folder.length - 1) != '/') folder += '/';
    stringToUTF8(folder, out, size);
    return lengthBytesUTF8(folder) + 1;
});

}  // namespace

std::string game_folder() {
    std::vector<char> buffer(256);
    int needed = vemo_web_game_folder(buffer.data(), static_cast<int>(buffer.size()));
    if (needed > static_cast<int>(buffer.size())) {
        buffer.resize(static_cast<std::size_t>(needed));
        needed = vemo_web_game_folder(buffer.data(), needed);
    }
    return std::string(buffer.data());
}

}  // namespace web
}  // namespace vemo_platform
