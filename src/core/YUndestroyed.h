#pragma once

// Constant-initialised storage for a process-wide object that the language never destroys. For
// objects that other objects still use while the program exits (the global event lock, the
// code pages' tables): whatever such an object holds is freed explicitly, at a fixed place in the
// framework's exit order, and the object itself stays valid until the process is gone.
template <class T> union YUndestroyed {
    constexpr YUndestroyed() : value() {}
    YUndestroyed(const YUndestroyed&) = delete;
    YUndestroyed& operator=(const YUndestroyed&) = delete;
    ~YUndestroyed() {}

    T value;
};
