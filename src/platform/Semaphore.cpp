#include "platform/Semaphore.h"

#include <cerrno>
#include <cstdlib>

namespace platform {

Semaphore::Semaphore(unsigned int initialCount) {
    // Only an initial count above SEM_VALUE_MAX fails, which no caller asks for.
    if (sem_init(&m_semaphore, 0, initialCount) != 0) std::abort();
}

Semaphore::~Semaphore() { sem_destroy(&m_semaphore); }

void Semaphore::Wait() {
    // A signal handler interrupts the wait; the thread goes back to waiting.
    while (sem_wait(&m_semaphore) != 0 && errno == EINTR) {
    }
}

bool Semaphore::TryWait() {
    int result;
    while ((result = sem_trywait(&m_semaphore)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

void Semaphore::Post() { sem_post(&m_semaphore); }

} // namespace platform
