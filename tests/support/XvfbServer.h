#pragma once

#include <string>

namespace kwtest {

// A private X display for one test: Xvfb started on a display number that it picks itself (a free
// one, so suites may run side by side), stopped when the object goes. Start waits a bounded time.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server with one screen of the given size; false (with the reason in GetError)
    // when Xvfb is missing or does not come up within the time limit. The limit only stops a server
    // that never comes up: on a machine loaded many times over, a start takes more than ten seconds.
    bool Start(int width = 1280, int height = 1024, int dpi = 96, int timeoutMilliseconds = 120000);
    void Stop();

    // The display name, for example ":42"; empty while the server is not running.
    const std::string& GetDisplayName() const { return m_display; }
    const std::string& GetError() const { return m_error; }

    // Runs a command line with DISPLAY set to this server; its exit code (-1 when it could not run).
    int Run(const std::string& command) const;
    // The same, giving the command's standard output.
    std::string Capture(const std::string& command) const;

private:
    int m_pid = -1;
    std::string m_display;
    std::string m_error;
};

} // namespace kwtest
