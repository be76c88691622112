// Windows: the SDK's own Win32, Direct3D 9, DirectSound and winmm, plus what the
// SDK lacks and the engine brings itself on every platform: the D3DX subset
// (so no d3dx9 DLL is needed) and the FSOUND subset with its mixer.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#  define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#  define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>
#include <d3d9.h>
#include <dsound.h>

#include "d3dx9/D3DX9.h"
#include "fmod/Fmod.h"

namespace vemo_platform {

// The SDK's names, so that vemo_platform::Name means the same on both platforms.
using ::BOOL;
using ::BYTE;
using ::DWORD;
using ::HINSTANCE;
using ::HMODULE;
using ::HRESULT;
using ::HWND;
using ::LONG;
using ::LPARAM;
using ::LRESULT;
using ::UINT;
using ::WORD;
using ::WPARAM;
using ::IDirect3D9;
using ::IDirect3DDevice9;
using ::IDirect3DIndexBuffer9;
using ::IDirect3DTexture9;
using ::IDirect3DVertexBuffer9;
using ::IDirectSound;
using ::IDirectSoundBuffer;
using ::D3DPRESENT_PARAMETERS;

// DirectSoundCreate as found in "dsound.dll" at run time.
using LPDIRECTSOUNDCREATE = HRESULT(WINAPI*)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);

}  // namespace vemo_platform
