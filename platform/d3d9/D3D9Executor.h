// What carries out the device's draws. The device keeps Direct3D's rules (states
// and their defaults, clipping and projection, loss and Reset, locking); an
// executor gets screen-space triangles, lines, fills and the state they draw
// with, in order. The software one is the exact reference; the OpenGL one
// batches draws for a GPU.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "d3d9/D3D9RasterQueue.h"
#include "d3d9/D3D9Rasterizer.h"
#include "win32/WinTypes.h"

namespace vemo_platform {

class D3D9_Executor {
public:
    virtual ~D3D9_Executor() = default;

    // "software" or "opengl".
    virtual const char* name() const = 0;
    // The device or driver that draws, as a driver names it.
    virtual std::string renderer() const = 0;

    // The buffers drawn into: the colour memory is where read_back puts the
    // picture (and what the software executor draws into); a new size follows
    // a reset.
    virtual void set_target(const raster::Target& target) = 0;
    virtual void set_state(const raster::State& state, std::uint64_t version) = 0;
    virtual void triangle(const raster::Vertex& a, const raster::Vertex& b, const raster::Vertex& c) = 0;
    virtual void line(const raster::Vertex& a, const raster::Vertex& b) = 0;
    virtual void fill(const Raster_Queue::Fill& fill) = 0;

    // Every draw so far has been carried out: what they read (textures, the
    // state) may change after this returns.
    virtual void finish() = 0;
    // finish(), and the target's colour memory holds the picture.
    virtual void read_back() = 0;
    // The caller wrote the target's colour memory: drawing goes on from it.
    virtual void write_back() = 0;
    // Shows the picture in the window itself; false leaves it to the caller
    // (the colour memory, after read_back, goes to the window's backend).
    virtual bool present(HWND window) = 0;
    // A texture is going away; the device has finished drawing first. (Its
    // texels changing shows in its revision.)
    virtual void forget_texture(const raster::Texture* texture) = 0;

    // Draw calls handed to the GPU so far (0 for software).
    virtual std::uint64_t batches() const = 0;
};

// The executor for a device drawing into `window` (may be null), by
// VEMO_RENDERER=software|gl|auto (auto by default): auto takes OpenGL only on a
// hardware driver. A failed OpenGL start falls back to software.
std::unique_ptr<D3D9_Executor> create_d3d9_executor(HWND window);
std::unique_ptr<D3D9_Executor> create_software_executor();
// Null with the reason in *error when OpenGL cannot draw in the window.
std::unique_ptr<D3D9_Executor> create_gl_executor(HWND window, std::string* error);

}  // namespace vemo_platform
