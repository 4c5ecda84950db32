#include "platform/RecursiveLock.h"

namespace platform {

RecursiveLock::~RecursiveLock() { pthread_mutex_destroy(&m_mutex); }

void RecursiveLock::Lock() { pthread_mutex_lock(&m_mutex); }

bool RecursiveLock::TryLock() { return pthread_mutex_trylock(&m_mutex) == 0; }

void RecursiveLock::Unlock() { pthread_mutex_unlock(&m_mutex); }

} // namespace platform
