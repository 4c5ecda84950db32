#pragma once

#include <cstddef>

namespace platform {

// A counting semaphore of the system, for waiting threads to sleep in.
class Semaphore {
public:
    explicit Semaphore(unsigned int initialCount = 0);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Blocks until the count is above 0, then lowers it.
    void Wait();
    // Lowers the count when it is above 0; false, without waiting, when it is 0.
    bool TryWait();
    // Raises the count by 1, waking one waiter.
    void Post();

private:
    // The system's semaphore lives in this storage, so the header needs no system header.
    static constexpr std::size_t kStorageSize = 32;
    alignas(8) unsigned char m_storage[kStorageSize];
};

} // namespace platform
