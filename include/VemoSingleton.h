#pragma once

#include "VemoExport.h"

namespace vemo {

// The one instance of T, set while a T is alive. A second T silently takes over;
// destroying either clears the pointer.
template <class T>
class Singleton {
public:
    // The derived object is still under construction here; the downcast only
    // adjusts the address, so the sanitizer's dynamic-type check is waived.
#if defined(__GNUC__)
    __attribute__((no_sanitize("vptr")))
#endif
    Singleton() { singleton_ = static_cast<T*>(this); }
    ~Singleton() { singleton_ = nullptr; }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) { return *this; }

    static T* singleton() { return singleton_; }

protected:
    static T* singleton_;
};

template <class T>
T* Singleton<T>::singleton_ = nullptr;

// The engine's own singletons live in the library: a game's program and the
// library must see one pointer each, not a copy per module.
class Root;
class Director;
class Mouse_Cursor;
class Resource_Group_Manager;
class Imageset_Manager;
class Figure_Manager;
class Font_Manager;

extern template class VEMO_API Singleton<Root>;
extern template class VEMO_API Singleton<Director>;
extern template class VEMO_API Singleton<Mouse_Cursor>;
extern template class VEMO_API Singleton<Resource_Group_Manager>;
extern template class VEMO_API Singleton<Imageset_Manager>;
extern template class VEMO_API Singleton<Figure_Manager>;
extern template class VEMO_API Singleton<Font_Manager>;

}  // namespace vemo
