#pragma once

// Starts a private Xvfb (1920 x 1080 unless a wider window needs another `screen`, no TCP) that picks
// its own display number, for the window benchmarks. Returns the server's process id (-1 when no pipe
// could be made) and sets `name` to ":N", or to "" when the server did not report a display within 10
// seconds.

#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace benchx11 {

inline pid_t StartXvfb(std::string& name, const char* screen = "1920x1080x24") {
    name.clear();
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string fd = std::to_string(fds[1]);
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    name = number.empty() ? std::string() : ":" + number;
    return pid;
}

} // namespace benchx11
