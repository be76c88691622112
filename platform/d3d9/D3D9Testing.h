// The device's internal test hooks: forced device loss, injected faults and
// the call log. For the engine's own tests, benchmarks and fuzz targets only:
// nothing here is exported from libvemo (they link the static objects). On
// Windows the real Direct3D 9 draws and none of it exists.
#pragma once

#if !defined(_WIN32)

#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "d3d9/D3D9.h"

namespace vemo_platform {

// Device loss as Direct3D reports it: LOST makes Present and TestCooperativeLevel
// report D3DERR_DEVICELOST and Reset fail with it; NOT_RESET makes
// TestCooperativeLevel report D3DERR_DEVICENOTRESET until a Reset succeeds.
enum class D3D9LossState { NONE, LOST, NOT_RESET };
void D3D9_SetDeviceLoss(IDirect3DDevice9* device, D3D9LossState state);
D3D9LossState D3D9_GetDeviceLoss(IDirect3DDevice9* device);

// Calls that can be made to fail, for tests of their callers' error handling.
enum class D3D9Fault {
    CREATE_INTERFACE,
    GET_DISPLAY_MODE,
    CREATE_DEVICE,
    CREATE_VERTEX_BUFFER,
    CREATE_INDEX_BUFFER,
    LOCK_INDEX_BUFFER,
    TEST_COOPERATIVE_LEVEL,
    RESET,
    PRESENT,
    COUNT
};
// Until cleared (D3D_OK), the call returns hr (null for CREATE_INTERFACE).
void D3D9_SetFault(D3D9Fault call, HRESULT hr);
void D3D9_ClearFaults();

// When set, the device appends one line per call it receives, for example
// "SetRenderState 20 2" or "DrawIndexedPrimitive 4 0 0 4 0 2". Null stops it.
void D3D9_SetCallLog(IDirect3DDevice9* device, std::vector<std::string>* log);

namespace d3d9 {

// What a call made to fail returns: D3D_OK unless a test set a fault.
HRESULT injected_fault(D3D9Fault call);

// The device's end of the call log. A call's line is formatted only while a
// log is kept: without one, trace() costs a pointer test and nothing else.
class Call_Log {
public:
    // A colour, written 0xAARRGGBB.
    struct Hex {
        DWORD value;
    };

    // One argument of a line, held as given until the line is written.
    class Arg {
    public:
        // Integers and Direct3D's enums as their promoted type prints them.
        template <class T, std::enable_if_t<std::is_integral<T>::value || std::is_enum<T>::value, int> = 0>
        Arg(T value) {
            using Promoted = decltype(+value);
            if (std::is_signed<Promoted>::value) {
                kind_ = Kind::SIGNED;
                signed_ = static_cast<long long>(+value);
            } else {
                kind_ = Kind::UNSIGNED;
                unsigned_ = static_cast<unsigned long long>(+value);
            }
        }
        Arg(float value) : kind_(Kind::REAL), real_(value) {}
        Arg(Hex value) : kind_(Kind::HEX), unsigned_(value.value) {}
        Arg(const void* pointer) : kind_(Kind::POINTER), pointer_(pointer) {}

        void append_to(std::string& line) const;

    private:
        enum class Kind { SIGNED, UNSIGNED, REAL, HEX, POINTER };
        Kind kind_;
        union {
            long long signed_;
            unsigned long long unsigned_;
            double real_;
            const void* pointer_;
        };
    };

    void keep(std::vector<std::string>* lines) { lines_ = lines; }

    // Logs "call arg arg ...".
    template <class... Args>
    void trace(const char* call, const Args&... args) {
        if (lines_) append(call, {Arg(args)...});
    }

private:
    void append(const char* call, std::initializer_list<Arg> args);

    std::vector<std::string>* lines_ = nullptr;
};

}  // namespace d3d9

}  // namespace vemo_platform

#endif  // !_WIN32
