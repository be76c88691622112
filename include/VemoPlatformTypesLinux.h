#pragma once

// The engine's platform layer: its stand-ins for the Windows SDK's types.
namespace vemo_platform {

struct HWND__;
struct HINSTANCE__;
class IDirect3D9;
class IDirect3DDevice9;
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
class IDirect3DTexture9;
struct IDirectSound;
struct IDirectSoundBuffer;
struct D3DPRESENT_PARAMETERS;
struct FSOUND_SAMPLE;

}  // namespace vemo_platform

#define VEMO_WINAPI
