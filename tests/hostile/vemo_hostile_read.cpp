// vemo_hostile_read <reader> <file>: reads one file as the named reader of a
// game would (see Hostile_Game) and tells by its exit status how that ended:
//   0 loaded, 10 xml_error, 11 render_error, 12 sound_error, 13 scene_error,
//   14 resource_error, 15 root_error, 20 another exception, 2 bad arguments.
// A crash ends it by a signal. The hostile-file test runs it in a child process.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "Hostile_Game.h"
#include "VemoException.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vemo_hostile_read <reader> <file>\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        vemo_hostile::Hostile_Game game;
        game.read(argv[1], bytes);
        return 0;
    } catch (const vemo::xml_error& e) {
        std::fprintf(stderr, "xml_error: %s\n", e.what());
        return 10;
    } catch (const vemo::render_error& e) {
        std::fprintf(stderr, "render_error: %s\n", e.what());
        return 11;
    } catch (const vemo::sound_error& e) {
        std::fprintf(stderr, "sound_error: %s\n", e.what());
        return 12;
    } catch (const vemo::scene_error& e) {
        std::fprintf(stderr, "scene_error: %s\n", e.what());
        return 13;
    } catch (const vemo::resource_error& e) {
        std::fprintf(stderr, "resource_error: %s\n", e.what());
        return 14;
    } catch (const vemo::root_error& e) {
        std::fprintf(stderr, "root_error: %s\n", e.what());
        return 15;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "not an engine error: %s\n", e.what());
        return 20;
    }
}
