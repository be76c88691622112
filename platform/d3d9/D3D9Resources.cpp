/*
 * Implements the memory behind locks. A buffer hands out a pointer into its own bytes; a texture's
 * LockRect and UnlockRect bracket a change to texels that draws read through view_. Textures
 * therefore wait for queued draws before their memory is exposed, changed or freed. Every resource
 * reports its creation and destruction to its device, so the device pointer must stay valid for
 * the resource's whole life.
 */
#include "d3d9/D3D9Resources.h"

#include "d3d9/D3D9Device.h"
#include "d3dx9/Dxt.h"

namespace vemo_platform::d3d9 {

Resource_Base::Resource_Base(Device* device, D3DPOOL pool) : device_(device), pool_(pool) {
    device_->resource_created();
    if (pool == D3DPOOL_DEFAULT) device_->default_resource_created();
}

// The derived parts are already destroyed here, so the device can use this pointer only as a
// Resource_Base.
Resource_Base::~Resource_Base() { device_->resource_destroyed(this); }

void Resource_Base::finish_drawing() { device_->finish_drawing(); }

template <class Kind>
HRESULT Buffer<Kind>::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    this->device_->call_log().trace(Kind::LOCK, offset, size, flags);
    if constexpr (Kind::LOCK_FAULT != D3D9Fault::COUNT) {
        if (HRESULT hr = injected_fault(Kind::LOCK_FAULT)) return hr;
    }
    // Size 0 skips the length check, leaving offset alone to decide; offset may then equal the
    // buffer's size.
    if (!data || offset > data_.size() || (size != 0 && offset + size > data_.size())) return D3DERR_INVALIDCALL;
    *data = data_.data() + offset;
    return D3D_OK;
}

template <class Kind>
HRESULT Buffer<Kind>::Unlock() {
    this->device_->call_log().trace(Kind::UNLOCK);
    return D3D_OK;
}

// The template bodies live here, so a new buffer kind needs its own pair of instantiations.
template HRESULT Buffer<Vertex_Buffer_Kind>::Lock(UINT, UINT, void**, DWORD);
template HRESULT Buffer<Vertex_Buffer_Kind>::Unlock();
template HRESULT Buffer<Index_Buffer_Kind>::Lock(UINT, UINT, void**, DWORD);
template HRESULT Buffer<Index_Buffer_Kind>::Unlock();

Texture::Texture(Device* device, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : Resource(device, pool), width_(width), height_(height), format_(format), usage_(usage) {
    texels_.assign(static_cast<std::size_t>(width) * height, format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u);
    const UINT block = dxt_block_bytes(format);
    // Partial blocks round up: a 5x5 texture takes 2x2 blocks, 32 bytes at 8 bytes each.
    if (block) blocks_.assign(static_cast<std::size_t>((width + 3) / 4) * ((height + 3) / 4) * block, 0);
    // The view points into texels_, which must not be reallocated afterwards.
    view_.texels = texels_.data();
    view_.width = static_cast<int>(width);
    view_.height = static_cast<int>(height);
}

Texture::~Texture() {
    finish_drawing();
    device_->forget_texture(&view_);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level != 0 || !desc) return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{format_, D3DRTYPE_SURFACE, usage_, pool_, D3DMULTISAMPLE_NONE, 0, width_, height_};
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (level != 0 || !locked || locked_) return D3DERR_INVALIDCALL;
    finish_drawing();
    const UINT block = dxt_block_bytes(format_);
    if (block) {
        // Block-compressed textures lock only as a whole.
        if (rect) return D3DERR_INVALIDCALL;
        locked->Pitch = static_cast<INT>(((width_ + 3) / 4) * block);
        locked->pBits = blocks_.data();
    } else {
        std::size_t offset = 0;
        if (rect) {
            if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(width_) ||
                rect->bottom > static_cast<LONG>(height_) || rect->left >= rect->right || rect->top >= rect->bottom) {
                return D3DERR_INVALIDCALL;
            }
            // In texels: left 2, top 3 in a 16-wide texture gives 50, while the pitch remains that
            // of the full row.
            offset = static_cast<std::size_t>(rect->top) * width_ + rect->left;
        }
        locked->Pitch = static_cast<INT>(width_ * 4);
        locked->pBits = texels_.data() + offset;
    }
    locked_ = true;
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
    if (level != 0 || !locked_) return D3DERR_INVALIDCALL;
    finish_drawing();  // the texels change below
    locked_ = false;
    if (!blocks_.empty()) {
        dxt_decode(format_, blocks_.data(), width_, height_, texels_.data());
    } else if (format_ == D3DFMT_X8R8G8B8) {
        // The unused byte reads as opaque.
        for (std::uint32_t& t : texels_) t |= 0xFF000000u;
    }
    // Raised at every successful unlock, even if nothing was written, since LockRect ignores its
    // flags.
    ++view_.revision;
    return D3D_OK;
}

}  // namespace vemo_platform::d3d9
