#pragma once

#include <string>

namespace platform {

// An exclusive advisory lock on a file, held from a successful TryAcquire until the object goes
// (or the process ends, when the system drops it). The file is opened without following a
// symbolic link, so a link planted at the path cannot redirect the lock file elsewhere, and it is
// not inherited by programs this process starts, so a started setup never keeps the lock alive.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result { Acquired, HeldElsewhere, Failed };
    // Creates the file (UTF-8 path) when missing and takes the lock without waiting.
    Result TryAcquire(const std::string& path);
    void Release();
    bool IsHeld() const { return m_descriptor >= 0; }

private:
    int m_descriptor = -1;
};

} // namespace platform
