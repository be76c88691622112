/*
 * Implements the abstract renderer on a Direct3D 9 device. Initialising comes first, since it
 * creates the window and the device; each frame's drawing then runs between begin_scene and
 * end_scene, and both are skipped when begin_scene returns false. The draw calls share the device,
 * the two buffers and a record of the current blend mode and texture.
 */
#pragma once

#include "VemoExport.h"

#include <string>
#include <vector>

#include "VemoPrerequisites.h"
#include "VemoRenderSystem.h"
#include "VemoPlatformTypes.h"

namespace vemo {

class Render_Texture_D3d9;
class Render_Window_D3d9;

// The Direct3D 9 renderer: draws each quad and line at once with one lock, copy,
// unlock and draw call, switching texture and blend mode only when they change.
class VEMO_API Render_System_D3d9 : public Render_System {
public:
    Render_System_D3d9();
    // The base class can be copied, but a memberwise copy here would duplicate raw interface
    // pointers without adding COM references.
    Render_System_D3d9(const Render_System_D3d9&) = delete;
    Render_System_D3d9& operator=(const Render_System_D3d9&) = delete;
    ~Render_System_D3d9() override;

    Render_Window* initialise(const std::string& title) override;
    void shutdown() override;

    bool zbuffer() const override;
    void set_zbuffer(bool zbuffer) override;
    bool texture_filter() const override;
    void set_texture_filter(bool filter) override;

    void set_world_matrix(const float* matrix) override;
    void set_view_matrix(const float* matrix) override;
    void set_projection_matrix(const float* matrix) override;

    bool begin_scene() override;
    void end_scene() override;
    void clear(unsigned long color) override;

    void draw_line(const Render_Line* line) override;
    void draw_reserved(const void* record) override;
    void draw_quad(const Render_Quad* quad) override;

    Render_Texture* create_texture(const std::string& filename, const std::string& resource_group) override;
    Render_Texture* create_texture() override;
    void destroy_texture(Render_Texture* texture) override;
    void destroy_all_textures() override;

    vemo_platform::IDirect3DDevice9* device() override;

    // The methods from here on are not part of Render_System, so callers need this concrete type
    // to reach them.
    void initialise_buffer();
    // A Direct3D 9 device can be reset only once its default-pool resources are released, and a
    // reset returns render, texture stage and sampler states to their defaults, so they have to be
    // applied again.
    void restore_lost_device();
    void release_buffers();
    void apply_render_states();
    void apply_texture_stage_states();
    void apply_sampler_states();
    void apply_blend(Render_Blend blend);
    void apply_texture(Render_Texture* texture);
    Render_Window_D3d9* create_render_window(const std::string& title);

    // The Direct3D interface, for the window that makes the device.
    vemo_platform::IDirect3D9* d3d() { return d3d_; }

protected:
    // Gives the window access to the protected device state below.
    friend class Render_Window_D3d9;

    vemo_platform::IDirect3D9* d3d_;
    vemo_platform::IDirect3DDevice9* device_;
    vemo_platform::IDirect3DVertexBuffer9* vertex_buffer_;
    vemo_platform::IDirect3DIndexBuffer9* index_buffer_;
    float world_matrix_[16];
    float view_matrix_[16];
    float projection_matrix_[16];
    // This and current_texture_ must match what the device really has set, because a switch is
    // made only on a change; a stale value would leave a quad drawn with the wrong state.
    Render_Blend current_blend_;
    Render_Texture* current_texture_;
    std::vector<Render_Texture_D3d9*> textures_;
    bool device_lost_;
    Render_Window_D3d9* window_;
    bool zbuffer_;
    bool texture_filter_;
};

}  // namespace vemo
