#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts a program with an argument vector, never through a shell: arguments reach the program
// exactly as given, nothing is joined into a command line. A path without "/" is searched along
// PATH. A non-empty working folder becomes the child's current folder only. Returns the process
// id, or -1 with the last error set.
int StartProcess(const std::string& path, const std::vector<std::string>& arguments,
                 const std::string& workingFolder);
// Waits without time limit; the exit code, 128 + the signal number for a program ended by a
// signal, or -1 with the last error set.
int WaitForProcess(int processId);
// Waits at most timeoutMs; a child still running then is killed (SIGKILL) and reaped, and the
// result is -2. Otherwise as WaitForProcess.
int WaitForProcessFor(int processId, int timeoutMs);
// Lets a child run on; it is reaped when it ends, so no zombie stays behind.
void ReleaseProcess(int processId);

// The program that opens documents and web addresses in the user's chosen application:
// "xdg-open", or the program named by KW_OPENER (tests point it at a recorder).
std::string DocumentOpener();

} // namespace platform

namespace platform {

// Writes the bytes to the process's standard error stream, unbuffered.
void WriteToStandardError(const std::string& text);

} // namespace platform
