/*
 * Keeps a table of forced results, one per call that can be made to fail, and turns traced device
 * calls into lines of text. The table is shared by the whole process, so a fault set for one
 * device holds for the others until cleared, whereas loss state and call log belong to a single
 * device.
 */
#include "d3d9/D3D9Testing.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "d3d9/D3D9Device.h"

namespace vemo_platform {

namespace {

HRESULT g_faults[static_cast<int>(D3D9Fault::COUNT)] = {};

}  // namespace

void D3D9_SetDeviceLoss(IDirect3DDevice9* device, D3D9LossState state) {
    if (device) d3d9::as_device(device)->set_loss(state);
}

D3D9LossState D3D9_GetDeviceLoss(IDirect3DDevice9* device) {
    return device ? d3d9::as_device(device)->loss() : D3D9LossState::NONE;
}

void D3D9_SetFault(D3D9Fault call, HRESULT hr) {
    if (call != D3D9Fault::COUNT) g_faults[static_cast<int>(call)] = hr;
}

void D3D9_ClearFaults() { std::fill(std::begin(g_faults), std::end(g_faults), D3D_OK); }

void D3D9_SetCallLog(IDirect3DDevice9* device, std::vector<std::string>* log) {
    if (device) d3d9::as_device(device)->call_log().keep(log);
}

namespace d3d9 {

HRESULT injected_fault(D3D9Fault call) { return g_faults[static_cast<int>(call)]; }

void Call_Log::Arg::append_to(std::string& line) const {
    char buf[32];
    switch (kind_) {
        case Kind::SIGNED: std::snprintf(buf, sizeof buf, "%lld", signed_); break;
        case Kind::UNSIGNED: std::snprintf(buf, sizeof buf, "%llu", unsigned_); break;
        case Kind::REAL: std::snprintf(buf, sizeof buf, "%g", real_); break;
        // Padded to eight digits, so 0xFF00 is written 0x0000FF00.
        case Kind::HEX: std::snprintf(buf, sizeof buf, "0x%08llX", unsigned_); break;
        case Kind::POINTER:
            // Null is spelled out because what %p prints is left to the C library.
            if (pointer_) std::snprintf(buf, sizeof buf, "%p", pointer_);
            else std::snprintf(buf, sizeof buf, "null");
            break;
    }
    line += buf;
}

// Needs a non-null lines_, which trace() tests before calling.
void Call_Log::append(const char* call, std::initializer_list<Arg> args) {
    std::string line = call;
    for (const Arg& a : args) {
        line += ' ';
        a.append_to(line);
    }
    lines_->push_back(std::move(line));
}

}  // namespace d3d9

}  // namespace vemo_platform
