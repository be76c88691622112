// The harness on our own platform layer: the device's executor report.
#include "Harness.h"

#include <d3d9/D3D9.h>

namespace demo {
namespace harness {

using namespace vemo_platform;

long long gpu_draw_calls(void* device) {
    D3D9ExecutorInfo info;
    if (!D3D9_GetExecutorInfo(static_cast<IDirect3DDevice9*>(device), &info) || info.name != "opengl") return -1;
    return static_cast<long long>(info.batches);
}

}  // namespace harness
}  // namespace demo
