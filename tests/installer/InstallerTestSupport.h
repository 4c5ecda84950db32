#pragma once

#include "core/text/YString.h"
#include "installer/YComponentInstaller.h"
#include "installer/YHeadlessApplication.h"
#include "installer/YKestrawinEngine.h"
#include "system/module/YModule.h"
#include "fixtures/InstallerFixtures.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace insttest {

using kwtest::FromUtf8;
using kwtest::ToUtf8;

// The root under which every host folder of this test process lies (set before any folder is
// resolved, so no test touches the real home).
const std::filesystem::path& TestRoot();
std::string HostFolder(const char* relative);
// The special folder of the kind, as the module resolves it in this process.
std::filesystem::path Special(YModule::SpecialFolder kind);

// An engine that is its own application: it keeps its log lines and answers its questions from a
// script. The application part comes first, so it outlives the engine's worker.
class TestEngine : public YHeadlessApplication, public YKestrawinEngine {
public:
    TestEngine();

    void OnLogLine(const YString& text) override;
    int32_t ShowQuestionWithButtons(const YString& message, const YString& first, const YString& second,
                                    const YString& third, int32_t defaultButton, const YString& caption,
                                    int32_t safeAnswer) override;
    void OnVersionLabelChanged(const YString& caption) override { versionLabel = ToUtf8(caption); }

    bool Logged(const std::string& line) const;
    // The index of the first log line equal to line at or after from; -1 when missing.
    int IndexOf(const std::string& line, int from = 0) const;

    // Guarded: the worker thread logs too.
    mutable std::mutex logLock;
    std::vector<std::string> log;
    std::deque<int32_t> answers; // empty: the engine's own behaviour
    std::vector<std::string> questions;
    std::string versionLabel;
};

// File operations that fail on chosen paths (by the final file name) a given number of times.
class FailingFileOps : public YInstallerFileOps {
public:
    void CreatePath(const YString& path) override;
    void Delete(const YString& path) override;
    std::unique_ptr<YFileReplacement> CreateFile(const YString& path) override;

    std::set<std::string> failCreate, failDelete, failCreatePath;
    int createFailuresLeft = 1 << 30;
    int deleteAttempts = 0, createPathAttempts = 0;
};

// The time the test packages give their files, as LastWriteUtc writes it.
constexpr char kPackageFileTime[] = "2024-03-01 12:34:56";

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The last-write time as "YYYY-MM-DD hh:mm:ss" in UTC.
std::string LastWriteUtc(const std::filesystem::path& path);
void SetLastWriteUtc(const std::filesystem::path& path, const std::string& time);

} // namespace insttest
