#include "platform/Process.h"

#include "platform/LastError.h"

#include <cerrno>
#include <cstdlib>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

int StartProcess(const std::string& path, const std::vector<std::string>& arguments,
                 const std::string& workingFolder) {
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
        SetLastError(result);
        return -1;
    }
    return child;
}

int WaitForProcess(int processId) {
    int status = 0;
    for (;;) {
        if (waitpid(processId, &status, 0) >= 0) break;
        if (errno != EINTR) {
            SetLastErrorFromErrno();
            return -1;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void ReleaseProcess(int processId) {
    // One small waiter per child that is not waited for; it ends with the child.
    std::thread([processId] {
        int status = 0;
        while (waitpid(processId, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

std::string DocumentOpener() {
    const char* opener = std::getenv("KW_OPENER");
    return opener && *opener ? std::string(opener) : std::string("xdg-open");
}

} // namespace platform

namespace platform {

void WriteToStandardError(const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) return;
        written += static_cast<size_t>(result);
    }
}

} // namespace platform
