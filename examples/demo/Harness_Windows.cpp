// The harness on Windows: the real Direct3D 9 says nothing of an executor.
#include "Harness.h"

namespace demo {
namespace harness {

long long gpu_draw_calls(void*) { return -1; }

}  // namespace harness
}  // namespace demo
