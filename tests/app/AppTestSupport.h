#pragma once

// Runs of the kestrawin program in a sandbox of its own: every host folder redirected below a
// temporary folder, the server named by the environment, the exit code and the log read back.

#include "fixtures/DemoServer.h"
#include "support/TempFiles.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace apptest {

class Sandbox {
public:
    Sandbox();
    std::string Root() const { return m_temp.Path(); }
    std::string operator/(const std::string& relative) const { return m_temp / relative; }
    // The "Downloader" data folder, the maker's user data folder and the all-users one.
    std::string DataFolder() const { return m_temp / "home/.local/share/Tovarine/Downloader"; }
    std::string UserData() const { return m_temp / "home/.local/share/Tovarine"; }
    std::string CommonData() const { return m_temp / "var/lib/Tovarine"; }
    // Where the demo set's files of a base land ("vst", "vst3", "aax", "documents").
    std::string BaseFolder(const std::string& base) const;
    std::string Log() const;
    // The override file "!DownloaderOverride.xml" naming the folder.
    void WriteOverride(const std::string& folder) const;
    // The environment of a run: the roots, PATH and the variables set here.
    std::map<std::string, std::string> environment;

private:
    YTempFolder m_temp{"kwapp"};
};

// A started program; the destructor kills a run still going.
class ProgramRun {
public:
    ProgramRun(const Sandbox& sandbox, const std::vector<std::string>& arguments);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    // The exit code (-2 when killed by a signal), or -3 when the run has not ended in the time.
    int Wait(int timeoutMs);
    void Kill();
    int Pid() const { return m_pid; }

private:
    int m_pid = -1;
    int m_pidfd = -1;
    bool m_ended = false;
    int m_code = -3;
};

// Runs the program to its end (bounded) and returns its exit code (255 for -1).
int RunProgram(const Sandbox& sandbox, const std::vector<std::string>& arguments, int timeoutMs = 240000);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool LogHas(const std::string& log, const std::string& text);
// Every regular file below the folder, relative, sorted.
std::vector<std::string> ListFiles(const std::string& folder);
// The seconds since the epoch of a local time text "YYYY-MM-DD hh:mm:ss".
int64_t LocalTimeOf(const std::string& text);
int64_t ModificationTime(const std::string& path);

} // namespace apptest
