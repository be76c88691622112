// Direct3D 9's types and interfaces as the platform has them: Windows' own
// <d3d9.h>, or the platform layer's stand-in elsewhere.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <d3d9.h>
#else
#include "d3d9/D3D9.h"
#endif
