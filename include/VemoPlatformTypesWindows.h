#pragma once

// The Windows SDK's types, as <windows.h>, <d3d9.h> and <dsound.h> declare them,
// so a game needs none of those headers to include the engine's.
struct HWND__;
struct HINSTANCE__;
struct IDirect3D9;
struct IDirect3DDevice9;
struct IDirect3DVertexBuffer9;
struct IDirect3DIndexBuffer9;
struct IDirect3DTexture9;
struct IDirectSound;
struct IDirectSoundBuffer;
struct _D3DPRESENT_PARAMETERS_;

namespace vemo_platform {

using ::HWND__;
using ::HINSTANCE__;
using ::IDirect3D9;
using ::IDirect3DDevice9;
using ::IDirect3DVertexBuffer9;
using ::IDirect3DIndexBuffer9;
using ::IDirect3DTexture9;
using ::IDirectSound;
using ::IDirectSoundBuffer;
using D3DPRESENT_PARAMETERS = ::_D3DPRESENT_PARAMETERS_;

// Music plays through the engine's own FSOUND subset on every platform.
struct FSOUND_SAMPLE;

}  // namespace vemo_platform

// Window procedures use the platform's calling convention.
#define VEMO_WINAPI __stdcall
