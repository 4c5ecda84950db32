/*
 * Runs Xvfb as a child process and hands its display to shell commands. Start forks, and the child
 * reports its display number through a pipe; the parent turns that into the display name which Run
 * and Capture put before each command. Stop ends and reaps the child, and it also runs before a
 * new start and on destruction. An empty display name marks the server as not running.
 */
#include "support/XvfbServer.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace kwtest {

XvfbServer::~XvfbServer() { Stop(); }

bool XvfbServer::Start(int width, int height, int dpi, int timeoutMilliseconds) {
    Stop();
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the server; the copy made by dup lacks the flag,
    // so that one alone survives exec.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        m_error = "pipe failed";
        return false;
    }
    const std::string dots = std::to_string(dpi);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        m_error = "fork failed";
        return false;
    }
    if (pid == 0) {
        // The server writes the display number it chose to the descriptor and keeps quiet.
        const int out = dup(fds[1]);
        const std::string fd = std::to_string(out);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-dpi", dots.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when exec failed. _exit skips the exit handlers and stdio buffers inherited
        // from the test process.
        _exit(127);
    }
    // With the parent's write end closed, a child that dies brings end of file, so a missing Xvfb
    // fails at once instead of using up the time limit.
    close(fds[1]);
    m_pid = pid;
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    // The number may come in pieces, such as "4" and then "2\n"; only the newline shows that it is
    // complete, and "42\n" becomes ":42".
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof(buffer));
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        m_error = "Xvfb did not start";
        Stop();
        return false;
    }
    number.pop_back();
    m_display = ":" + number;
    return true;
}

void XvfbServer::Stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        // Bounded: a server that ignores the request is killed after a second.
        for (int i = 0; i < 100; ++i) {
            // A match also reaps the child, and clearing m_pid keeps the SIGKILL below from
            // reaching a process id that is no longer ours.
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            usleep(10000);
        }
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
    }
    m_pid = -1;
    m_display.clear();
}

int XvfbServer::Run(const std::string& command) const {
    if (m_display.empty()) return -1;
    const std::string line = "DISPLAY=" + m_display + " " + command;
    const int status = std::system(line.c_str());
    return status == -1 ? -1 : WEXITSTATUS(status);
}

} // namespace kwtest

namespace kwtest {

std::string XvfbServer::Capture(const std::string& command) const {
    std::string output;
    if (m_display.empty()) return output;
    const std::string line = "DISPLAY=" + m_display + " " + command;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return output;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, n);
    pclose(pipe);
    return output;
}

} // namespace kwtest
