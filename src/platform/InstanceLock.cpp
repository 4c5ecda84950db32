/*
 * Keeps an flock for as long as m_descriptor stays open; -1 means nothing is held.
 */
#include "platform/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::Result InstanceLock::TryAcquire(const std::string& path) {
    // Separate opens of one file compete for flock even within a process, so this object's earlier
    // lock must go first.
    Release();
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0) return Result::Failed;
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // close may overwrite errno, which the caller may still want.
        const int error = errno;
        ::close(descriptor);
        errno = error;
        return error == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
    }
    m_descriptor = descriptor;
    return Result::Acquired;
}

void InstanceLock::Release() {
    if (m_descriptor < 0) return;
    ::close(m_descriptor); // closing the last descriptor drops the lock
    m_descriptor = -1;
}

} // namespace platform
