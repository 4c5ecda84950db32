/*
 * Gives installer tests a sandboxed folder root, an engine that logs to memory and takes scripted
 * answers, and file operations that throw for chosen names. The overrides record or fail first and
 * otherwise hand over to their base class, so unscripted calls keep the real behaviour. The
 * remaining helpers read, write and date files on disk.
 */
#include "InstallerTestSupport.h"

#include "core/YException.h"
#include "core/values/YDateTime.h"
#include "support/HostFolderSandbox.h"
#include "system/files/YFile.h"
#include "system/files/YFileReplacement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace insttest {

namespace fs = std::filesystem;

namespace {

// Resolved before main, so that nothing resolves a special folder from the real environment.
const bool g_foldersReady = !kwtest::SandboxRoot("installer").empty();

// Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole text is
// returned. "a/b.txt" gives "b.txt"; a path ending in a slash gives an empty name.
std::string LastName(const YString& path) {
    const std::string text = ToUtf8(path);
    return text.substr(text.find_last_of('/') + 1);
}

} // namespace

const fs::path& TestRoot() { return kwtest::SandboxRoot("installer"); }

std::string HostFolder(const char* relative) { return (TestRoot() / relative).string(); }

// The object attaches itself as its own application. The zero retry wait keeps tests with repeated
// failures from pausing.
TestEngine::TestEngine() {
    Attach(*this);
    GetComponentInstaller().SetRetryWait(0);
}

void TestEngine::OnLogLine(const YString& text) {
    std::lock_guard<std::mutex> guard(logLock);
    log.push_back(ToUtf8(text));
}

// The question is recorded whether or not an answer is scripted. A scripted answer is returned as
// it is, ignoring the default button and safe answer.
int32_t TestEngine::ShowQuestionWithButtons(const YString& message, const YString& first, const YString& second,
                                            const YString& third, int32_t defaultButton, const YString& caption,
                                            int32_t safeAnswer) {
    questions.push_back(ToUtf8(message));
    if (answers.empty())
        return YHeadlessApplication::ShowQuestionWithButtons(message, first, second, third, defaultButton,
                                                             caption, safeAnswer);
    const int32_t answer = answers.front();
    answers.pop_front();
    return answer;
}

bool TestEngine::Logged(const std::string& line) const { return IndexOf(line) >= 0; }

// Matches whole lines only, and a negative from starts at 0. To check order, pass the previous
// index plus one.
int TestEngine::IndexOf(const std::string& line, int from) const {
    std::lock_guard<std::mutex> guard(logLock);
    for (int i = std::max(from, 0); i < static_cast<int>(log.size()); ++i)
        if (log[i] == line) return i;
    return -1;
}

// Throws before the base call, so nothing is created. Only injected failures are counted, not
// successful calls.
void FailingFileOps::CreatePath(const YString& path) {
    if (failCreatePath.count(LastName(path))) {
        ++createPathAttempts;
        throw YException("Could not create path.");
    }
    YInstallerFileOps::CreatePath(path);
}

void FailingFileOps::Delete(const YString& path) {
    if (failDelete.count(LastName(path))) {
        ++deleteAttempts;
        throw YException("Could not delete.");
    }
    YInstallerFileOps::Delete(path);
}

// The allowance is shared by all names in failCreate: with 2 left, one failure each for two files
// uses it up, and the next call goes through.
std::unique_ptr<YFileReplacement> FailingFileOps::CreateFile(const YString& path) {
    if (failCreate.count(LastName(path)) && createFailuresLeft > 0) {
        --createFailuresLeft;
        throw YException("Could not create the file: injected failure.");
    }
    return YInstallerFileOps::CreateFile(path);
}

fs::path Special(YModule::SpecialFolder kind) { return ToUtf8(YModule::GetSpecialFolder(kind)); }

// A file that cannot be opened yields an empty string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the function returns. Existing content is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string LastWriteUtc(const fs::path& path) {
    YDateTime time;
    YFile::GetFileTimes(FromUtf8(path.string()), nullptr, &time, nullptr);
    YString text;
    time.ToText(text);
    return ToUtf8(text);
}

void SetLastWriteUtc(const fs::path& path, const std::string& time) {
    const YDateTime stamp(FromUtf8(time));
    YFile::SetFileTimes(FromUtf8(path.string()), nullptr, &stamp, nullptr);
}

} // namespace insttest
