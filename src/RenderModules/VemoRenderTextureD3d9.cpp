/*
 * Keeps a Direct3D 9 texture that is filled in two stages. Reading a file only stores its raw
 * bytes in data_; ckeck_loaded later decodes them through load_from_memory and gives the bytes
 * back to the resource provider. A texture made from a file name therefore has no Direct3D object
 * until that second step has run. The object holds one COM reference on texture_, gained by
 * creating the texture or by AddRef on one passed in, and drops it on replacement or destruction.
 */
#include "VemoRenderTextureD3d9.h"

#include <cstring>

#include "VemoException.h"
#include "VemoRenderSystemD3d9.h"
#include "VemoResourceProvider.h"
#include "VemoRoot.h"
#include "Platform.h"

namespace vemo {

using namespace vemo_platform;

namespace {
const char* const source_file = "src/RenderModules/VemoRenderTextureD3d9";
}

Render_Texture_D3d9::Render_Texture_D3d9(Render_System_D3d9& render_system)
    : render_system_(&render_system), texture_(nullptr), loaded_(false) {}

Render_Texture_D3d9::Render_Texture_D3d9(Render_System_D3d9& render_system, IDirect3DTexture9* texture)
    : render_system_(&render_system), texture_(texture), loaded_(false) {
    // The caller keeps its own reference; this second one is released by the destructor. The sizes
    // are not read from the given texture.
    if (texture_) texture_->AddRef();
}

Render_Texture_D3d9::Render_Texture_D3d9(Render_System_D3d9& render_system, const std::string& filename,
                                         const std::string& resource_group)
    : render_system_(&render_system), texture_(nullptr), loaded_(false) {
    load_from_file(filename, resource_group);
}

Render_Texture_D3d9::~Render_Texture_D3d9() {
    // Root or its provider may be gone before the last texture is, so both are tested; the release
    // below covers that case.
    if (data_.get_data_ptr() && Root::singleton() && Root::singleton()->resource_provider()) {
        Root::singleton()->resource_provider()->unload_raw_data_container(data_);
    }
    cleanup_direct_d3d9_texture();
    data_.release();
}

const Size& Render_Texture_D3d9::get_size() const { return size_; }

const Size& Render_Texture_D3d9::get_original_data_size() const { return source_size_; }

void Render_Texture_D3d9::ckeck_loaded() {
    // loaded_ is set only after decoding succeeds. If load_from_memory throws, data_ is still
    // filled and the next call tries again.
    if (loaded_ || !data_.get_data_ptr() || data_.get_size() <= 0) return;
    load_from_memory(data_.get_data_ptr(), static_cast<unsigned int>(data_.get_size()));
    if (Root::singleton() && Root::singleton()->resource_provider()) {
        Root::singleton()->resource_provider()->unload_raw_data_container(data_);
    } else {
        data_.release();
    }
    // Emptied whatever the provider did, so nothing is handed back twice.
    data_.release();
    data_.set_size(0);
    loaded_ = true;
}

void Render_Texture_D3d9::load_from_file(const std::string& filename, const std::string& resource_group) {
    if (!Root::singleton()) {
        throw render_error(" Root::singleton object has not been created!", __LINE__, source_file);
    }
    // Bytes read earlier and not yet decoded are handed back first.
    if (data_.get_data_ptr() && Root::singleton()->resource_provider()) {
        Root::singleton()->resource_provider()->unload_raw_data_container(data_);
        data_.release();
        data_.set_size(0);
    }
    Root::singleton()->resource_provider()->load_raw_data_container(filename, data_, resource_group);
}

void Render_Texture_D3d9::load_from_memory(const void* data, unsigned int size) {
    cleanup_direct_d3d9_texture();
    // Formats to try in order. D3DFMT_UNKNOWN takes the format from the file, so a DDS picture
    // gets its own format first and conversion to 32-bit colour only as the fallback; other
    // pictures go the other way round.
    D3DFORMAT formats[2] = {D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN};
    if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) {
        formats[0] = D3DFMT_UNKNOWN;
        formats[1] = D3DFMT_A8R8G8B8;
    }
    D3DXIMAGE_INFO info{};
    HRESULT hr = E_FAIL;
    for (D3DFORMAT format : formats) {
        hr = D3DXCreateTextureFromFileInMemoryEx(render_system_->device(), data, size, D3DX_DEFAULT, D3DX_DEFAULT, 1,
                                                 0, format, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0,
                                                 &info, nullptr, &texture_);
        if (SUCCEEDED(hr)) break;
        texture_ = nullptr;
    }
    // The engine's own text, then what D3DX found wrong with the picture.
    if (FAILED(hr)) throw render_error("CreateTexture failed " + d3dx_texture_error(), __LINE__, source_file);
    D3DSURFACE_DESC desc;
    if (FAILED(texture_->GetLevelDesc(0, &desc))) {
        throw render_error("GetLevelDesc Failed  ", __LINE__, source_file);
    }
    // D3DX_DEFAULT rounds each side up to a power of two, and without a filter the picture is not
    // stretched: a 100 x 60 picture gives a size_ of 128 x 64 and a source_size_ of 100 x 60.
    size_ = Size(static_cast<float>(desc.Width), static_cast<float>(desc.Height));
    source_size_ = Size(static_cast<float>(info.Width), static_cast<float>(info.Height));
}

void Render_Texture_D3d9::save_to_memory(void*) {}

IDirect3DTexture9* Render_Texture_D3d9::get_direct_d3d9_texture() const { return texture_; }

void Render_Texture_D3d9::set_direct_d3d9_texture(IDirect3DTexture9* texture) {
    // Without this return, releasing the same texture first could destroy it before AddRef runs.
    if (texture == texture_) return;
    if (texture_) texture_->Release();
    texture_ = texture;
    if (texture_) texture_->AddRef();
}

void Render_Texture_D3d9::cleanup_direct_d3d9_texture() {
    if (texture_) texture_->Release();
    // Cleared so that a second cleanup, or a load that fails after this one, has nothing stale to
    // release.
    texture_ = nullptr;
}

}  // namespace vemo
