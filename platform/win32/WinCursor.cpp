// The pointer and the cursor, with the other handles Win32 gives out for
// system resources (icons, stock objects) and the system metrics.
#include "win32/WinUserState.h"

#include "win32/WinBase.h"
#include "win32/WinBackend.h"
#include "win32/WinInput.h"

namespace vemo_platform {

namespace user32 {

namespace {

// Distinct addresses serve as the handles of system cursors, icons and stock objects.
constexpr WORD system_cursor_ids[] = {32512, 32513, 32514, 32515, 32646, 32648, 32649};
// Paired by index with system_cursor_ids; LoadCursorA and cursor_id both depend on that pairing.
char cursor_tags[sizeof(system_cursor_ids) / sizeof(system_cursor_ids[0])];
char application_icon_tag;
char stock_object_tags[20];

}  // namespace

// Copies what it needs under the lock and calls the backend after releasing it, so no backend code
// runs with the state locked.
void apply_cursor() {
    State& s = state();
    HCURSOR shown;
    Video_Backend* b;
    {
        Lock lock(s.mutex);
        // The cursor shows while the count is 0 or more; at -1 the backend is given null, which
        // hides it.
        shown = s.show_count < 0 ? nullptr : s.cursor;
        b = s.backend.get();
    }
    if (b) b->show_cursor(shown);
}

}  // namespace user32

using namespace user32;

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    current_backend()->get_cursor_pos(point);
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    current_backend()->set_cursor_pos(x, y);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous;
    bool changed;
    {
        State& s = state();
        Lock lock(s.mutex);
        // cursor_set tells "never set" from "set to null": the first call returns the arrow, but a
        // call after SetCursor(nullptr) returns null.
        previous = s.cursor_set ? s.cursor : LoadCursorA(nullptr, IDC_ARROW);
        // The first call counts as a change even when it passes null, so the backend hears of it.
        changed = !s.cursor_set || s.cursor != cursor;
        s.cursor = cursor;
        s.cursor_set = true;
    }
    current_backend();
    if (changed) apply_cursor();
    return previous;
}

HCURSOR GetCursor() {
    State& s = state();
    Lock lock(s.mutex);
    return s.cursor_set ? s.cursor : LoadCursorA(nullptr, IDC_ARROW);
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // The name may be a small number stored in a pointer or a real string. Testing first keeps a
    // string's address from being cut down to a WORD and taken for an id.
    if (instance == nullptr && IS_INTRESOURCE(name)) {
        const WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        for (size_t i = 0; i < sizeof(system_cursor_ids) / sizeof(system_cursor_ids[0]); ++i) {
            if (system_cursor_ids[i] == id) return reinterpret_cast<HCURSOR>(&cursor_tags[i]);
        }
    }
    SetLastError(1813);  // ERROR_RESOURCE_TYPE_NOT_FOUND: there are no resources
    return nullptr;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (instance == nullptr && name == IDI_APPLICATION) return reinterpret_cast<HICON>(&application_icon_tag);
    SetLastError(1813);
    return nullptr;
}

// Calls nest: from 0, two hides give -2, and two shows are needed before the cursor returns. The
// count is copied under the lock so that each caller gets the value its own call produced.
int ShowCursor(BOOL show) {
    int count;
    {
        State& s = state();
        Lock lock(s.mutex);
        s.show_count += show ? 1 : -1;
        count = s.show_count;
    }
    current_backend();
    apply_cursor();
    return count;
}

int GetSystemMetrics(int index) {
    int w = 0, h = 0;
    switch (index) {
        case SM_CXSCREEN:
        // With one monitor reported, the virtual screen and the primary screen have the same size.
        case SM_CXVIRTUALSCREEN: current_backend()->screen_size(&w, &h); return w;
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN: current_backend()->screen_size(&w, &h); return h;
        case SM_CMONITORS: return 1;
        default: return 0;
    }
}

HGDIOBJ GetStockObject(int index) {
    // The tags are single bytes, so sizeof is also their number: indexes 0 to 19 get a handle,
    // others null.
    if (index < 0 || index >= static_cast<int>(sizeof(stock_object_tags))) return nullptr;
    return reinterpret_cast<HGDIOBJ>(&stock_object_tags[index]);
}

namespace input {

// Reverses LoadCursorA: the address of cursor_tags[0] gives 32512. Null matches no tag and gives
// 0.
int cursor_id(HCURSOR cursor) {
    for (size_t i = 0; i < sizeof(system_cursor_ids) / sizeof(system_cursor_ids[0]); ++i) {
        if (cursor == reinterpret_cast<HCURSOR>(&cursor_tags[i])) return system_cursor_ids[i];
    }
    return 0;
}

// Null can mean a negative show count or a cursor that was explicitly set to null.
HCURSOR current_cursor() {
    State& s = state();
    Lock lock(s.mutex);
    if (s.show_count < 0) return nullptr;
    return s.cursor_set ? s.cursor : LoadCursorA(nullptr, IDC_ARROW);
}

}  // namespace input

}  // namespace vemo_platform
