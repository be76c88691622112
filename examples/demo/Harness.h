// What the session needs below the engine that the engine's testing API
// (VemoTesting.h) does not offer: what the device says of its GPU executor.
// One implementation per platform: our platform layer on Linux, the real
// Direct3D 9 on Windows.
#pragma once

namespace demo {
namespace harness {

// The draw calls a GPU executor has been handed by the device so far; -1 when
// the device does not say (the software device, or the real Direct3D).
long long gpu_draw_calls(void* device);

}  // namespace harness
}  // namespace demo
