// What a device creates and a game locks: vertex and index buffers, and
// textures.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d9/D3D9.h"
#include "d3d9/D3D9Executor.h"
#include "d3d9/D3D9Testing.h"

namespace vemo_platform::d3d9 {

class Device;

// Resources count themselves on their device so that the device's storage
// outlives them, and unbind themselves when they go.
class Resource_Base {
public:
    explicit Resource_Base(Device* device, D3DPOOL pool);
    virtual ~Resource_Base();
    D3DPOOL pool() const { return pool_; }

protected:
    // Waits for the device's queued draws, which may read this resource.
    void finish_drawing();

    Device* device_;
    D3DPOOL pool_;
};

// A resource behind one of Direct3D's interfaces, counted as COM counts: it
// starts at 1 and deletes itself at the last Release. (Resource_Base first:
// constructed before the interface, it leaves the interface's vtable unused.)
template <class Interface>
class Resource : public Resource_Base, public Interface {
public:
    Resource(Device* device, D3DPOOL pool) : Resource_Base(device, pool) {}
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG r = --refs_;
        if (r == 0) delete this;
        return r;
    }

private:
    ULONG refs_ = 1;
};

// The two kinds of buffer differ only in their interface, their name in the
// call log and the fault a test can inject into their Lock.
struct Vertex_Buffer_Kind {
    using Interface = IDirect3DVertexBuffer9;
    static constexpr const char* LOCK = "VertexBuffer::Lock";
    static constexpr const char* UNLOCK = "VertexBuffer::Unlock";
    static constexpr D3D9Fault LOCK_FAULT = D3D9Fault::COUNT;  // none
};

struct Index_Buffer_Kind {
    using Interface = IDirect3DIndexBuffer9;
    static constexpr const char* LOCK = "IndexBuffer::Lock";
    static constexpr const char* UNLOCK = "IndexBuffer::Unlock";
    static constexpr D3D9Fault LOCK_FAULT = D3D9Fault::LOCK_INDEX_BUFFER;
};

// Bytes in system memory: draws read them where the game wrote them.
template <class Kind>
class Buffer final : public Resource<typename Kind::Interface> {
public:
    // format is D3DFMT_INDEX16 or D3DFMT_INDEX32 for indices, unused for vertices.
    Buffer(Device* device, UINT length, D3DFORMAT format, D3DPOOL pool)
        : Resource<typename Kind::Interface>(device, pool), data_(length), format_(format) {}
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    const std::vector<std::uint8_t>& data() const { return data_; }
    D3DFORMAT format() const { return format_; }

private:
    std::vector<std::uint8_t> data_;
    D3DFORMAT format_;
};

using Vertex_Buffer = Buffer<Vertex_Buffer_Kind>;
using Index_Buffer = Buffer<Index_Buffer_Kind>;

// One level of texels, kept as the executors read them (0xAARRGGBB); a DXT
// texture also keeps its blocks, decoded at each unlock.
class Texture final : public Resource<IDirect3DTexture9> {
public:
    Texture(Device* device, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool);
    ~Texture() override;
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    const draw::Texture* view() const { return &view_; }

private:
    UINT width_, height_;
    D3DFORMAT format_;
    DWORD usage_;
    bool locked_ = false;
    std::vector<std::uint32_t> texels_;
    std::vector<std::uint8_t> blocks_;
    draw::Texture view_;
};

}  // namespace vemo_platform::d3d9
