// Which executor a new device gets.
#include "d3d9/D3D9Executor.h"
#include "win32/WinPresent.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vemo_platform {

namespace {

bool log_info() {
    const char* level = std::getenv("VEMO_LOG");
    return level && std::strcmp(level, "info") == 0;
}

// Mesa's CPU drivers: on them our own rasterizer is the faster one.
bool software_opengl(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (renderer.find(name) != std::string::npos) return true;
    }
    return false;
}

// Mesa's drivers free and allocate large blocks every frame; glibc would hand
// them back to the kernel each time and fault them in again.
void keep_freed_memory() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

}  // namespace

std::unique_ptr<draw::Executor> create_d3d9_executor(HWND window) {
    const char* env = std::getenv("VEMO_RENDERER");
    std::string choice = env && *env ? env : "auto";
    if (choice != "software" && choice != "gl" && choice != "auto") {
        std::fprintf(stderr, "vemo: unknown VEMO_RENDERER value \"%s\"; using auto\n", choice.c_str());
        choice = "auto";
    }
    // Auto asks the driver once: a context costs time on every device, and a
    // failure is said once.
    static bool auto_keeps_software = false;
    std::unique_ptr<draw::Executor> executor;
    if (window && (choice == "gl" || (choice == "auto" && !auto_keeps_software))) {
        std::string error;
        executor = create_gl_executor(window, &error);
        if (!executor) {
            // Auto says nothing where there is no OpenGL to try (headless, a
            // driver without it), only where it was there and failed.
            if (choice == "gl" || backend::offers_gl(window)) {
                if (choice == "auto") auto_keeps_software = true;
                std::fprintf(stderr, "vemo: the OpenGL renderer could not start (%s); using the software device\n",
                             error.c_str());
            }
        } else if (choice == "auto") {
            auto_keeps_software = software_opengl(executor->renderer());
            if (auto_keeps_software) {
                if (log_info()) {
                    std::fprintf(stderr, "vemo: info: OpenGL is drawn on the CPU here (%s); the software device is faster\n",
                                 executor->renderer().c_str());
                }
                executor.reset();
            }
        }
    }
    if (executor) keep_freed_memory();
    if (!executor) executor = create_software_executor();
    if (log_info()) std::fprintf(stderr, "vemo: info: renderer: %s, %s\n", executor->name(), executor->renderer().c_str());
    return executor;
}

}  // namespace vemo_platform
