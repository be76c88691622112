// The kernel32 subset: module handles, run-time library lookup and the last error.
//
// There are no DLL files: a "library" is a name under which modules of the platform
// layer register their exported functions at start-up. LoadLibrary finds such a
// name, GetProcAddress one of its functions. Example, in the DirectSound module:
//
//     static const bool registered =
//         vemo_platform::RegisterLibraryProc("dsound.dll", "DirectSoundCreate",
//                                            reinterpret_cast<vemo_platform::FARPROC>(&DirectSoundCreate));
//
// and a caller then does, as on Windows:
//
//     HMODULE lib = LoadLibrary("dsound.dll");
//     auto create = reinterpret_cast<HRESULT (*)(const GUID*, IDirectSound**, void*)>(
//         GetProcAddress(lib, "DirectSoundCreate"));
#pragma once

#include "win32/WinTypes.h"

// Exported from the engine library: games read input the Win32 way, and test
// harnesses reach the device, the mixer and the desktop.
#pragma GCC visibility push(default)

namespace vemo_platform {

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

DWORD GetLastError();
void SetLastError(DWORD error);

// Null names the process's main module (a handle of its own, never null).
// Otherwise the handle of a library loaded by LoadLibrary, or null.
HMODULE GetModuleHandleA(LPCSTR module_name);
inline HMODULE GetModuleHandle(LPCSTR module_name) { return GetModuleHandleA(module_name); }

// Library names compare case-insensitively; a name without an extension gets
// ".dll", as on Windows. Null with ERROR_MOD_NOT_FOUND when nothing registered
// under the name. Each successful call must be paired with FreeLibrary.
HMODULE LoadLibraryA(LPCSTR library_name);
inline HMODULE LoadLibrary(LPCSTR library_name) { return LoadLibraryA(library_name); }
BOOL FreeLibrary(HMODULE module);
// Null with ERROR_PROC_NOT_FOUND when the library has no function of that name
// (names are case-sensitive), ERROR_INVALID_HANDLE when the handle is not a loaded library.
FARPROC GetProcAddress(HMODULE module, LPCSTR proc_name);

// Renames a file. Without MOVEFILE_REPLACE_EXISTING an existing target makes it
// fail with ERROR_ALREADY_EXISTS; with it the target is replaced in one step.
BOOL MoveFileExA(LPCSTR existing_file, LPCSTR new_file, DWORD flags);
inline BOOL MoveFileEx(LPCSTR existing_file, LPCSTR new_file, DWORD flags) {
    return MoveFileExA(existing_file, new_file, flags);
}

// Makes `proc` available as `proc_name` of `library_name`. Registering the same
// name again replaces the function. Safe to call from static initialisers.
// Returns true so it can initialise a static.
bool RegisterLibraryProc(LPCSTR library_name, LPCSTR proc_name, FARPROC proc);
// Removes one function, or the whole library when `proc_name` is null (for tests).
void UnregisterLibraryProc(LPCSTR library_name, LPCSTR proc_name);

}  // namespace vemo_platform

#pragma GCC visibility pop
