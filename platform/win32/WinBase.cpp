/*
 * Emulates a small part of kernel32 on POSIX: libraries are entries in one process-wide table of
 * function pointers, and a thread-local value holds the last error. Registration fills an entry,
 * loading raises its count and hands out the entry's address as the handle, and lookup turns that
 * handle back into the entry before searching its functions. One mutex guards the table, so
 * registration and lookup can run on different threads. Failed loads, lookups and file moves set
 * the last error, while registration reports failure only through its result.
 */
#include "win32/WinBase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace vemo_platform {

namespace {

// Success does not reset this, so it means something only right after a call on the same thread
// has failed.
thread_local DWORD last_error = ERROR_SUCCESS;

struct Library {
    std::map<std::string, FARPROC> procs;
    // Loads not yet matched by FreeLibrary. It stays 0 while functions are merely registered, and
    // a handle is accepted only while it is above 0.
    int load_count = 0;
};

// Built on first use, so registrations from static initialisers of any module are safe.
struct Registry {
    std::mutex mutex;
    // Must be a container whose elements stay put: handles are addresses of these entries, and
    // std::map does not move them on insertion.
    std::map<std::string, Library> libraries;
};

Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: registrations may outlive static destruction
    return *r;
}

// Example: "C:\Games.old\DSound" is lowered, cut to "dsound" and becomes "dsound.dll". The path
// goes before the test for a dot, or the dot in "Games.old" would suppress the extension.
std::string library_key(LPCSTR name) {
    std::string key;
    // tolower is undefined for negative values, which a plain char above 0x7F can be; hence the
    // cast to unsigned char.
    for (const char* p = name; *p; ++p) key += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    // Only the file name counts; a name without an extension gets ".dll".
    const std::string::size_type slash = key.find_last_of("/\\");
    if (slash != std::string::npos) key.erase(0, slash + 1);
    if (key.find('.') == std::string::npos) key += ".dll";
    return key;
}

// A library's handle is the address of its registry entry; entries are never
// erased while loaded, and the main module has a handle of its own.
char main_module_tag;

HMODULE handle_of(Library& lib) { return reinterpret_cast<HMODULE>(&lib); }

// Compares addresses and never dereferences the handle, so null, a stale value or the main
// module's handle simply finds nothing. The caller must hold the registry's mutex.
Library* library_of(Registry& r, HMODULE module) {
    for (auto& entry : r.libraries) {
        if (handle_of(entry.second) == module) return &entry.second;
    }
    return nullptr;
}

}  // namespace

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD error) { last_error = error; }

HMODULE GetModuleHandleA(LPCSTR module_name) {
    if (module_name == nullptr) return reinterpret_cast<HMODULE>(&main_module_tag);
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.libraries.find(library_key(module_name));
    // Registered but not loaded counts as absent here. The count is not raised, so the result
    // needs no FreeLibrary.
    if (it == r.libraries.end() || it->second.load_count == 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return handle_of(it->second);
}

HMODULE LoadLibraryA(LPCSTR library_name) {
    if (library_name == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.libraries.find(library_key(library_name));
    // An entry can outlive its functions, since UnregisterLibraryProc empties it without erasing
    // it; an emptied one must look unregistered.
    if (it == r.libraries.end() || it->second.procs.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++it->second.load_count;
    return handle_of(it->second);
}

BOOL FreeLibrary(HMODULE module) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Library* lib = library_of(r, module);
    if (lib == nullptr || lib->load_count == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The entry stays at count 0, so a later load returns the same handle.
    --lib->load_count;
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR proc_name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    Library* lib = library_of(r, module);
    if (lib == nullptr || lib->load_count == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Checked before the search because building the std::string key from a null pointer is
    // undefined.
    if (proc_name == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    auto it = lib->procs.find(proc_name);
    if (it == lib->procs.end()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return it->second;
}

bool RegisterLibraryProc(LPCSTR library_name, LPCSTR proc_name, FARPROC proc) {
    if (library_name == nullptr || proc_name == nullptr || proc == nullptr) return false;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.libraries[library_key(library_name)].procs[proc_name] = proc;
    return true;
}

void UnregisterLibraryProc(LPCSTR library_name, LPCSTR proc_name) {
    if (library_name == nullptr) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.libraries.find(library_key(library_name));
    if (it == r.libraries.end()) return;
    if (proc_name == nullptr) {
        // Cleared rather than erased, so that handles already given out still find their entry and
        // can be freed.
        it->second.procs.clear();
    } else {
        it->second.procs.erase(proc_name);
    }
}

BOOL MoveFileExA(LPCSTR existing_file, LPCSTR new_file, DWORD flags) {
    if (existing_file == nullptr || new_file == nullptr) {
        last_error = ERROR_FILE_NOT_FOUND;
        return FALSE;
    }
    int result;
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        result = std::rename(existing_file, new_file);
    } else {
#if defined(__EMSCRIPTEN__)
        // The page's file system has no hard links; one thread, so nothing
        // can make the target between the look and the rename.
        struct stat target;
        if (::stat(new_file, &target) == 0) {
            // Set by hand so that the error mapping below treats this case like a failed link.
            errno = EEXIST;
            result = -1;
        } else {
            result = std::rename(existing_file, new_file);
        }
#else
        // A hard link fails when the target exists, so nothing is ever replaced.
        result = ::link(existing_file, new_file);
        // Until this call both names refer to the same file, so its contents are reachable
        // throughout the move.
        if (result == 0) ::unlink(existing_file);
#endif
    }
    if (result != 0) {
        last_error = errno == EEXIST ? ERROR_ALREADY_EXISTS
                     : errno == ENOENT ? ERROR_FILE_NOT_FOUND
                                       : ERROR_ACCESS_DENIED;
        return FALSE;
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
        const int fd = ::open(new_file, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return TRUE;
}

}  // namespace vemo_platform
