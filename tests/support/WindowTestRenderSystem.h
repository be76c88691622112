// A render system that draws nothing: it opens a counting render window and
// records the frame calls, for tests of the window procedure and of Root's
// frame loop.
#pragma once

#include <string>
#include <vector>

#include "VemoRenderSystem.h"
#include "support/WindowFixture.h"

namespace vemo_test {

class Window_Test_Render_System : public vemo::Render_System {
public:
    // Holds only begin_scene, clear and end_scene, in the order they were called. Nothing here
    // empties it, so a test that looks at one frame's calls has to clear it first or count on from
    // an earlier size.
    std::vector<std::string> calls;
    // Null until initialise runs, then the same object that initialise returns. This class has no
    // delete for it, so it may be used only as long as the receiver of that return value keeps the
    // window alive.
    Counting_Window* window = nullptr;

    vemo::Render_Window* initialise(const std::string& title) override {
        window = new Counting_Window;
        window->create(title, 800, 600, false);
        return window;
    }
    void shutdown() override {}
    bool zbuffer() const override { return false; }
    void set_zbuffer(bool) override {}
    bool texture_filter() const override { return false; }
    void set_texture_filter(bool) override {}
    void set_world_matrix(const float*) override {}
    void set_view_matrix(const float*) override {}
    void set_projection_matrix(const float*) override {}
    // True lets a caller that checks the result go on with the frame.
    bool begin_scene() override {
        calls.push_back("begin_scene");
        return true;
    }
    void end_scene() override { calls.push_back("end_scene"); }
    void clear(unsigned long) override { calls.push_back("clear"); }
    void draw_line(const vemo::Render_Line*) override {}
    void draw_reserved(const void*) override {}
    void draw_quad(const vemo::Render_Quad*) override {}
    vemo::Render_Texture* create_texture(const std::string&, const std::string&) override { return nullptr; }
    vemo::Render_Texture* create_texture() override { return nullptr; }
    void destroy_texture(vemo::Render_Texture*) override {}
    void destroy_all_textures() override {}
    vemo_platform::IDirect3DDevice9* device() override { return nullptr; }
};

}  // namespace vemo_test
