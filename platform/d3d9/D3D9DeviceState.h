// The states a game sets on the device and reads back, their defaults, and
// their translation into the draw::State the executors draw with.
#pragma once

#include <cstdint>

#include "d3d9/D3D9.h"
#include "d3d9/D3D9Executor.h"
#include "d3d9/D3D9Resources.h"

namespace vemo_platform::d3d9 {

// Storage only: the device checks the arguments before they get here. What is
// bound holds a reference until it is unbound.
class Device_State {
public:
    static constexpr DWORD STAGES = 8;
    static constexpr DWORD SAMPLERS = 16;

    // Every state at Direct3D's defaults for a back buffer of this size (after
    // CreateDevice and Reset). Bindings stay as they are.
    void reset(UINT width, UINT height, bool depth_buffer);
    // Releases every binding.
    void unbind_all();

    DWORD render_state(D3DRENDERSTATETYPE state) const { return render_states_[state]; }
    void set_render_state(D3DRENDERSTATETYPE state, DWORD value) {
        render_states_[state] = value;
        dirty_ = true;
    }
    DWORD stage_state(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const { return stage_states_[stage][type]; }
    void set_stage_state(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
        stage_states_[stage][type] = value;
        dirty_ = true;
    }
    DWORD sampler_state(DWORD sampler, D3DSAMPLERSTATETYPE type) const { return sampler_states_[sampler][type]; }
    void set_sampler_state(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
        sampler_states_[sampler][type] = value;
        dirty_ = true;
    }

    // Null for a transform the device does not keep.
    const D3DMATRIX* transform(D3DTRANSFORMSTATETYPE state) const;
    void set_transform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& m);
    const D3DMATRIX& world() const { return transforms_[0]; }
    const D3DMATRIX& view() const { return transforms_[1]; }
    const D3DMATRIX& projection() const { return transforms_[2]; }
    // Changes whenever a transform does.
    std::uint64_t transforms_version() const { return transforms_version_; }

    const D3DVIEWPORT9& viewport() const { return viewport_; }
    void set_viewport(const D3DVIEWPORT9& vp) {
        viewport_ = vp;
        dirty_ = true;
    }
    DWORD fvf() const { return fvf_; }
    void set_fvf(DWORD fvf) { fvf_ = fvf; }

    Texture* texture(DWORD stage) const { return textures_[stage]; }
    void bind_texture(DWORD stage, Texture* texture);
    const Vertex_Buffer* stream() const { return stream_; }
    UINT stream_offset() const { return stream_offset_; }
    UINT stream_stride() const { return stream_stride_; }
    void bind_stream(Vertex_Buffer* buffer, UINT offset, UINT stride);
    Index_Buffer* indices() const { return indices_; }
    void bind_indices(Index_Buffer* buffer);

    // The states as the executor takes them, translated again only after a
    // change; version() changes with each translation.
    const draw::State& translated(bool depth_buffer);
    std::uint64_t version() const { return version_; }

private:
    // World, view, projection in transforms_; -1 for another.
    static int transform_index(D3DTRANSFORMSTATETYPE state);
    void translate(bool depth_buffer);

    DWORD render_states_[D3DRS_COUNT];
    DWORD stage_states_[STAGES][D3DTSS_COUNT];
    DWORD sampler_states_[SAMPLERS][D3DSAMP_COUNT];
    D3DMATRIX transforms_[3] = {};
    std::uint64_t transforms_version_ = 1;
    D3DVIEWPORT9 viewport_{};
    DWORD fvf_ = 0;
    Texture* textures_[STAGES] = {};
    Vertex_Buffer* stream_ = nullptr;
    UINT stream_offset_ = 0, stream_stride_ = 0;
    Index_Buffer* indices_ = nullptr;
    bool dirty_ = true;
    std::uint64_t version_ = 0;
    draw::State state_;
};

}  // namespace vemo_platform::d3d9
