#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoConfigOption.h"
#include "VemoPrerequisites.h"
#include "VemoRect.h"
#include "VemoRenderBlend.h"
#include "VemoRenderLine.h"
#include "VemoRenderQuad.h"
#include "VemoRenderTexture.h"
#include "VemoRenderVertex.h"
#include "VemoPlatformTypes.h"

namespace vemo {

// The engine's abstract renderer: options, window behaviour settings, frames,
// quads and lines, and the textures it makes.
class VEMO_API Render_System {
public:
    Render_System();
    Render_System(const Render_System& other);
    Render_System& operator=(const Render_System& other);
    virtual ~Render_System();

    virtual Config_Option_Map& config_options();
    // Stores an option's value and applies the options that act at once.
    // Throws render_error for an unknown name.
    virtual void set_config_options(const std::string& name, const std::string& value);

    virtual Rect caption_rect();
    virtual void set_caption_rect(const Rect& rect);
    virtual bool hide_mouse() const;
    virtual void set_hide_mouse(bool hide);
    virtual bool deactivated_on_focus_change() const;
    virtual void set_deactivated_on_focus_change(bool deactivated);

    // Creates the window and the device; returns the window.
    virtual Render_Window* initialise(const std::string& title) = 0;
    virtual void shutdown() = 0;

    // (0, 0, "Width", "Height") as the options read now.
    virtual Rect get_rect();

    virtual bool zbuffer() const = 0;
    virtual void set_zbuffer(bool zbuffer) = 0;
    virtual bool texture_filter() const = 0;
    virtual void set_texture_filter(bool filter) = 0;

    // Sixteen floats, row-major, applied to row vectors; null restores the default.
    virtual void set_world_matrix(const float* matrix) = 0;
    virtual void set_view_matrix(const float* matrix) = 0;
    virtual void set_projection_matrix(const float* matrix) = 0;

    // False: the frame cannot be drawn now; draw nothing and do not end it.
    virtual bool begin_scene() = 0;
    virtual void end_scene() = 0;
    virtual void clear(unsigned long color) = 0;

    virtual void draw_line(const Render_Line* line) = 0;
    virtual void draw_reserved(const void* record) = 0;
    virtual void draw_quad(const Render_Quad* quad) = 0;

    virtual Render_Texture* create_texture(const std::string& filename,
                                           const std::string& resource_group) = 0;
    virtual Render_Texture* create_texture() = 0;
    virtual void destroy_texture(Render_Texture* texture) = 0;
    virtual void destroy_all_textures() = 0;

    virtual vemo_platform::IDirect3DDevice9* device() = 0;

protected:
    bool hide_mouse_;
    bool deactivated_on_focus_change_;
    Rect caption_rect_;
    Config_Option_Map config_options_;
};

}  // namespace vemo
