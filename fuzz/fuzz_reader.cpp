// One file reader of the engine, fed as a game meets its files: the bytes
// become a file in a resource group, loaded through the public managers and
// drawn (Hostile_Game). VEMO_FUZZ_READER names the reader; each reader is a
// target of its own. An engine error is a fine end; anything else escaping,
// a crash, a sanitizer report, a hang or runaway memory is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Hostile_Game.h"
#include "VemoException.h"

namespace {
std::unique_ptr<vemo_hostile::Hostile_Game> game;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    game.reset(new vemo_hostile::Hostile_Game());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        game->read(VEMO_FUZZ_READER, std::string(reinterpret_cast<const char*>(data), size));
    } catch (const vemo::base_error&) {
    }
    return 0;
}
