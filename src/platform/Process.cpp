/*
 * Starts child programs and collects their exit status; it also names the document opener and
 * writes raw text to standard error. A process id from StartProcess goes to one of three ends: a
 * blocking wait, a wait with a time limit, or release to one background thread. It must go to just
 * one of them, because a child's status can be collected only once. Callers and the thread share
 * the list of released children under a mutex, and a pipe wakes the thread when that list changes.
 */
#include "platform/Process.h"

#include "platform/LastError.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace platform {

int StartProcess(const std::string& path, const std::vector<std::string>& arguments,
                 const std::string& workingFolder) {
    // The array borrows the strings' own buffers, which outlive the spawn call. The two extra
    // places are for the program's path in front and the null pointer that ends the array.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t child = -1;
    const int result = posix_spawnp(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        // posix_spawnp returns its error code and does not report through errno, so the result
        // itself is stored.
        SetLastError(result);
        return -1;
    }
    return child;
}

int WaitForProcess(int processId) {
    int status = 0;
    for (;;) {
        if (waitpid(processId, &status, 0) >= 0) break;
        // A signal handler can interrupt the wait before the child has ended, so it is started
        // again.
        if (errno != EINTR) {
            SetLastErrorFromErrno();
            return -1;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int WaitForProcessFor(int processId, int timeoutMs) {
    // Polled with WNOHANG in short steps: a converter that hangs must not hang its caller.
    int status = 0;
    // Counts the sleeps, not the clock: with timeoutMs 25 the child is looked at after about 0,
    // 10, 20 and 30 ms and killed at the last look. A timeout of 0 looks once.
    for (int waited = 0;; waited += 10) {
        const pid_t ended = waitpid(processId, &status, WNOHANG);
        if (ended == processId) break;
        if (ended < 0 && errno != EINTR) {
            SetLastErrorFromErrno();
            return -1;
        }
        if (waited >= timeoutMs) {
            kill(processId, SIGKILL);
            // The kill only ends the child; this wait collects its status, without which it would
            // stay a zombie.
            while (waitpid(processId, &status, 0) < 0 && errno == EINTR) {
            }
            return -2;
        }
        const struct timespec step {0, 10 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

namespace {

// One thread reaps every child that is let run on. It sleeps on the children's process
// descriptors and a wake pipe for new ones, so no child stays a zombie and no thread is started
// per child. Where the system has no process descriptors it looks every 100 ms instead.
class Reaper {
public:
    static Reaper& Get() {
        static Reaper reaper;
        return reaper;
    }

    // The child may have ended already: the wake leads to a sweep, which collects it then too.
    void Add(int processId) {
        const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, processId, 0));
        {
            std::lock_guard lock(m_mutex);
            m_children.push_back({processId, descriptor});
            // Started with the first child and under the lock, so two callers cannot both start
            // it.
            if (!m_thread.joinable()) m_thread = std::thread(&Reaper::Run, this);
        }
        Wake();
    }

    // The stop flag is set before the wake, so the woken thread finds it. The descriptors are
    // closed after the join, when poll no longer uses them. Children still running are not waited
    // for.
    ~Reaper() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        Wake();
        if (m_thread.joinable()) m_thread.join();
        for (const Child& child : m_children)
            if (child.descriptor >= 0) close(child.descriptor);
        if (m_wake[0] >= 0) close(m_wake[0]);
        if (m_wake[1] >= 0) close(m_wake[1]);
    }
    Reaper(const Reaper&) = delete;
    Reaper& operator=(const Reaper&) = delete;

private:
    struct Child {
        int processId;
        int descriptor; // -1 without a process descriptor
    };

    Reaper() {
        // Non-blocking at both ends: Run can read until the pipe is empty, and a full pipe never
        // holds up Add.
        if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) m_wake[0] = m_wake[1] = -1;
    }

    void Wake() {
        if (m_wake[1] < 0) return;
        const char byte = 1;
        (void)!write(m_wake[1], &byte, 1);
    }

    void Run() {
        std::vector<pollfd> watched;
        for (;;) {
            bool polling = m_wake[0] < 0;
            watched.clear();
            {
                std::lock_guard lock(m_mutex);
                if (m_stop) return;
                if (m_wake[0] >= 0) watched.push_back({m_wake[0], POLLIN, 0});
                // Copied into the poll list so that the thread sleeps without the lock. A child
                // added after the copy is not missed: its byte waits in the pipe and ends the poll
                // at once.
                for (const Child& child : m_children) {
                    if (child.descriptor >= 0)
                        watched.push_back({child.descriptor, POLLIN, 0});
                    else
                        polling = true;
                }
            }
            (void)poll(watched.data(), watched.size(), polling ? 100 : -1);
            char drain[64];
            // Emptied before the sweep, so a byte written later still wakes the next round.
            while (m_wake[0] >= 0 && read(m_wake[0], drain, sizeof(drain)) > 0) {
            }
            Sweep();
        }
    }

    // Reaps the children that have ended; a child that is no longer ours is dropped.
    void Sweep() {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_children.size();) {
            int status = 0;
            pid_t result;
            do {
                // Asks by process id, not for any child, which would take statuses that
                // WaitForProcess is waiting for.
                result = waitpid(m_children[i].processId, &status, WNOHANG);
            } while (result < 0 && errno == EINTR);
            // 0 means still running; any other result, an error included, takes the child off the
            // list.
            if (result == 0) {
                ++i;
                continue;
            }
            if (m_children[i].descriptor >= 0) close(m_children[i].descriptor);
            // The last entry fills the gap and i stays, so that entry is looked at next.
            m_children[i] = m_children.back();
            m_children.pop_back();
        }
    }

    std::mutex m_mutex;
    std::vector<Child> m_children;
    bool m_stop = false;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace

void ReleaseProcess(int processId) { Reaper::Get().Add(processId); }

std::string DocumentOpener() {
    const char* opener = std::getenv("KW_OPENER");
    // An empty KW_OPENER counts as unset.
    return opener && *opener ? std::string(opener) : std::string("xdg-open");
}

} // namespace platform

namespace platform {

void WriteToStandardError(const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = write(STDERR_FILENO, text.data() + written, text.size() - written);
        // A write may take only part of the text, and the loop sends the rest. Other failures end
        // it silently.
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) return;
        written += static_cast<size_t>(result);
    }
}

} // namespace platform
