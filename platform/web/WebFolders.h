// Where a page's game lives in its file system.
#pragma once

#include <string>

namespace vemo_platform {
namespace web {

// The folder the page names in Module.vemoGameFolder, else the root of the
// page's file system ("/", where --preload-file puts the packed data). Under
// Node with the real file system (NODERAWFS): the folder of the program's .js.
// Ends with '/'.
std::string game_folder();

}  // namespace web
}  // namespace vemo_platform
