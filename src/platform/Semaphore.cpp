#include "platform/Semaphore.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <semaphore.h>

namespace platform {

static_assert(sizeof(sem_t) <= 32 && alignof(sem_t) <= 8, "the semaphore's storage must hold the system's");

namespace {

sem_t* AsSemaphore(unsigned char* storage) { return std::launder(reinterpret_cast<sem_t*>(storage)); }

} // namespace

Semaphore::Semaphore(unsigned int initialCount) {
    // Only an initial count above SEM_VALUE_MAX fails, which no caller asks for.
    if (sem_init(new (m_storage) sem_t, 0, initialCount) != 0) std::abort();
}

Semaphore::~Semaphore() { sem_destroy(AsSemaphore(m_storage)); }

void Semaphore::Wait() {
    // A signal handler interrupts the wait; the thread goes back to waiting.
    while (sem_wait(AsSemaphore(m_storage)) != 0 && errno == EINTR) {
    }
}

bool Semaphore::TryWait() {
    int result;
    while ((result = sem_trywait(AsSemaphore(m_storage))) != 0 && errno == EINTR) {
    }
    return result == 0;
}

void Semaphore::Post() { sem_post(AsSemaphore(m_storage)); }

} // namespace platform
