#pragma once

namespace vemo {

// The one instance of T, set while a T is alive. A second T silently takes over;
// destroying either clears the pointer.
template <class T>
class Singleton {
public:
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
