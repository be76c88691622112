// A render system that records what it is asked to draw, for logic tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "VemoException.h"
#include "VemoRenderSystem.h"
#include "VemoRenderTexture.h"

namespace vemo_test {

// A texture without pixels: it remembers the file and group it was asked for and reports one fixed
// size, both as its current and as its original size.
class Fake_Texture : public vemo::Render_Texture {
public:
    Fake_Texture(const std::string& file, const std::string& group, const vemo::Size& size)
        : file(file), group(group), size(size) {}
    const vemo::Size& get_size() const override { return size; }
    const vemo::Size& get_original_data_size() const override { return size; }
    void ckeck_loaded() override {}
    void load_from_file(const std::string&, const std::string&) override {}
    void load_from_memory(const void*, unsigned int) override {}
    void save_to_memory(void*) override {}

    std::string file;
    std::string group;
    vemo::Size size;
};

// Drawing and texture calls leave their traces in the public fields, which tests read and set
// directly. There is no window and no device, so initialise() and device() return null.
class Fake_Render_System : public vemo::Render_System {
public:
    ~Fake_Render_System() override { destroy_all_textures(); }

    vemo::Render_Window* initialise(const std::string&) override { return nullptr; }
    void shutdown() override {}
    bool zbuffer() const override { return zbuffer_on; }
    void set_zbuffer(bool on) override { zbuffer_on = on; }
    bool texture_filter() const override { return filter_on; }
    void set_texture_filter(bool on) override { filter_on = on; }
    void set_world_matrix(const float*) override {}
    void set_view_matrix(const float*) override {}
    void set_projection_matrix(const float*) override {}
    bool begin_scene() override { return true; }
    void end_scene() override {}
    void clear(unsigned long) override {}
    void draw_line(const vemo::Render_Line*) override {}
    void draw_reserved(const void*) override {}
    void draw_quad(const vemo::Render_Quad* quad) override {
        // Turning record off saves the memory for the copies in long runs, while quad_count still
        // counts every quad.
        if (record) quads.push_back(*quad);
        ++quad_count;
    }
    vemo::Render_Texture* create_texture(const std::string& file, const std::string& group) override {
        // An empty missing_file disables the failure. Otherwise only an exact match of the name
        // throws, before anything is added to textures.
        if (!missing_file.empty() && file == missing_file)
            throw vemo::resource_error(file + " does not exist", __LINE__, "tests/FakeRenderSystem");
        textures.push_back(new Fake_Texture(file, group, texture_size));
        return textures.back();
    }
    vemo::Render_Texture* create_texture() override {
        textures.push_back(new Fake_Texture("", "", texture_size));
        return textures.back();
    }
    void destroy_texture(vemo::Render_Texture* texture) override {
        // The request is recorded even for a texture that is unknown or already gone, but only one
        // still listed in textures is deleted. A second request for the same pointer therefore
        // shows up in destroyed without a double delete.
        destroyed.push_back(texture);
        auto it = std::find(textures.begin(), textures.end(), texture);
        if (it == textures.end()) return;
        delete *it;
        textures.erase(it);
    }
    void destroy_all_textures() override {
        while (!textures.empty()) destroy_texture(textures.front());
    }
    vemo_platform::IDirect3DDevice9* device() override { return nullptr; }

    bool record = true;
    unsigned long quad_count = 0;
    std::vector<vemo::Render_Quad> quads;
    // Owned by this object: created by create_texture, deleted by destroy_texture or at the latest
    // by the destructor.
    std::vector<Fake_Texture*> textures;
    // These pointers may refer to deleted textures, so compare or count them but never dereference
    // them.
    std::vector<vemo::Render_Texture*> destroyed;
    // Copied into each texture at its creation; a later change affects new textures only.
    vemo::Size texture_size{256.0f, 128.0f};
    std::string missing_file;
    bool zbuffer_on = false;
    bool filter_on = false;
};

}  // namespace vemo_test
