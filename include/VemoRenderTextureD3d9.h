#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoRawDataContainer.h"
#include "VemoRenderTexture.h"
#include "VemoSize.h"
#include "VemoPlatformTypes.h"

namespace vemo {

class Render_System_D3d9;

// A Direct3D 9 texture. The image file is read on load and decoded into a
// managed-pool texture the first time the renderer binds it.
class VEMO_API Render_Texture_D3d9 : public Render_Texture {
public:
    explicit Render_Texture_D3d9(Render_System_D3d9& render_system);
    // Wraps a texture of the game's own, adding one reference to it.
    Render_Texture_D3d9(Render_System_D3d9& render_system, vemo_platform::IDirect3DTexture9* texture);
    Render_Texture_D3d9(Render_System_D3d9& render_system, const std::string& filename,
                        const std::string& resource_group);
    Render_Texture_D3d9(const Render_Texture_D3d9&) = delete;
    Render_Texture_D3d9& operator=(const Render_Texture_D3d9&) = delete;
    ~Render_Texture_D3d9() override;

    const Size& get_size() const override;
    const Size& get_original_data_size() const override;
    void ckeck_loaded() override;
    void load_from_file(const std::string& filename, const std::string& resource_group) override;
    void load_from_memory(const void* data, unsigned int size) override;
    void save_to_memory(void* buffer) override;

    vemo_platform::IDirect3DTexture9* get_direct_d3d9_texture() const;
    void set_direct_d3d9_texture(vemo_platform::IDirect3DTexture9* texture);
    void cleanup_direct_d3d9_texture();

protected:
    Render_System_D3d9* render_system_;
    vemo_platform::IDirect3DTexture9* texture_;
    bool loaded_;
    Raw_Data_Container data_;
    Size size_;
    Size source_size_;
};

}  // namespace vemo
