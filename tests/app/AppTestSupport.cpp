/*
 * Runs the program under test as a child process in a temporary folder tree and reads back what it
 * left there. A Sandbox prepares the folders and the environment variables, a test may change
 * those, and ProgramRun then starts the program with exactly that environment. Waiting goes
 * through a process descriptor, so each wait has a time limit. The remaining helpers read and
 * write files, search log text, list folders and convert times for comparison.
 */
#include "AppTestSupport.h"

#include "support/HostFolderSandbox.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kwtest {
// The program under test, in this build's tree (written by the build beside the suite).
extern const char kKestrawinProgram[];
} // namespace kwtest

namespace apptest {

namespace fs = std::filesystem;

Sandbox::Sandbox() {
    for (const auto& [variable, folder] : kwtest::kHostFolders) {
        environment[variable] = m_temp / folder;
        fs::create_directories(m_temp / folder);
    }
    environment["TMPDIR"] = m_temp / "tmp";
    fs::create_directories(m_temp / "tmp");
    environment["PATH"] = "/usr/bin:/bin";
    environment["KW_OPENER"] = "/bin/true";
    // Nothing of the machine's server: a test names its own.
    environment["KW_SERVER"] = "http://127.0.0.1:9";
    // Leaks of a killed or ended run are not what these tests look at.
    environment["ASAN_OPTIONS"] = "detect_leaks=0";
}

// Any name other than the three tested here gives the documents folder.
std::string Sandbox::BaseFolder(const std::string& base) const {
    if (base == "vst") return m_temp / "opt/VstPlugins/Tovarine";
    if (base == "vst3") return m_temp / "home/.vst3";
    if (base == "aax") return m_temp / "opt/AAX";
    return m_temp / "home/Documents";
}

// A log that does not exist reads as empty text, since ReadFile reports no error.
std::string Sandbox::Log() const { return ReadFile(DataFolder() + "/log.txt"); }

void Sandbox::WriteOverride(const std::string& folder) const {
    WriteFile(UserData() + "/!DownloaderOverride.xml", "<override>" + folder + "</override>");
}

ProgramRun::ProgramRun(const Sandbox& sandbox, const std::vector<std::string>& arguments) {
    std::vector<std::string> texts;
    for (const auto& [name, value] : sandbox.environment) texts.push_back(name + "=" + value);
    // The pointers are collected only after their vector of strings is complete, because a growing
    // vector moves its strings and would leave earlier pointers dangling.
    std::vector<char*> environment;
    for (std::string& text : texts) environment.push_back(text.data());
    environment.push_back(nullptr);
    std::vector<std::string> argv = {kwtest::kKestrawinProgram};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& text : argv) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    // Everything the child needs is built before the fork, so it has only execve left to call.
    m_pid = fork();
    if (m_pid == 0) {
        execve(pointers[0], pointers.data(), environment.data());
        // Reached only when execve fails. _exit skips the exit handlers and stream buffers that
        // the child copied from the test process.
        _exit(127);
    }
    m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
}

ProgramRun::~ProgramRun() {
    if (!m_ended) {
        // The kill alone would leave a zombie; the Wait after it collects the child.
        Kill();
        Wait(60000);
    }
    if (m_pidfd >= 0) close(m_pidfd);
}

int ProgramRun::Wait(int timeoutMs) {
    if (m_ended) return m_code;
    pollfd entry{m_pidfd, POLLIN, 0};
    // The descriptor becomes readable when the process ends, so the waitpid below does not block.
    // A time-out gives -3 and changes nothing, so Wait can be called again.
    if (poll(&entry, 1, timeoutMs) <= 0) return -3;
    int status = 0;
    if (waitpid(m_pid, &status, 0) != m_pid) return -3;
    m_ended = true;
    // Kept because a child can be collected only once; later calls return this value. An exit with
    // -1 arrives as 255, since only the low eight bits survive.
    m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    return m_code;
}

void ProgramRun::Kill() {
    // Once collected, the process number may belong to another process, and a kill with -1 after a
    // failed fork would signal every process it may reach.
    if (!m_ended && m_pid > 0) kill(m_pid, SIGKILL);
}

int RunProgram(const Sandbox& sandbox, const std::vector<std::string>& arguments, int timeoutMs) {
    ProgramRun run(sandbox, arguments);
    // After a time-out this returns -3 and the destructor of run kills the program.
    return run.Wait(timeoutMs);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the function returns. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool LogHas(const std::string& log, const std::string& text) {
    std::string crlf;
    // The log ends every line with CR LF; line feeds inside a text stay single.
    for (char c : text) crlf += c;
    return log.find(crlf) != std::string::npos;
}

std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
    // Directory iteration has no fixed order; sorting lets tests compare whole lists.
    std::sort(files.begin(), files.end());
    return files;
}

int64_t LocalTimeOf(const std::string& text) {
    std::tm parts{};
    std::istringstream in(text);
    char dash, colon;
    in >> parts.tm_year >> dash >> parts.tm_mon >> dash >> parts.tm_mday >> parts.tm_hour >> colon >> parts.tm_min >>
        colon >> parts.tm_sec;
    // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2. The -1 below
    // lets mktime work out whether daylight saving time applies.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    parts.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&parts));
}

int64_t ModificationTime(const std::string& path) {
    struct stat info {};
    // Follows symbolic links. A failure gives -1, and the time is in whole seconds.
    if (stat(path.c_str(), &info) != 0) return -1;
    return static_cast<int64_t>(info.st_mtime);
}

} // namespace apptest
