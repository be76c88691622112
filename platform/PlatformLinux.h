// Linux: the platform layer's own stand-ins for the Windows APIs.
#pragma once

#include "d3d9/D3D9.h"
#include "d3dx9/D3DX9.h"
#include "dsound/DSound.h"
#include "fmod/Fmod.h"
#include "win32/WinBase.h"
#include "win32/WinTime.h"
#include "win32/WinUser.h"
#include "winmm/MmSystem.h"
