#pragma once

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

}  // namespace vemo
