#pragma once

#include <semaphore.h>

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
    sem_t m_semaphore;
};

} // namespace platform
