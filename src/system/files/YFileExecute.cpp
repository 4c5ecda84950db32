/*
 * Starts programs and finds installed software. Execute starts the file directly, falls back to
 * the document opener when that fails for an existing file, and throws when neither gives a
 * process. ExecuteWWW hands web addresses to the same opener without waiting.
 * GetSoftwareInstallationPath tries the uninstall entry first and then two folder names, and
 * accepts a folder only when it holds the setup state.
 */
#include "system/files/YFile.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/YProcessor.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Process.h"
#include "system/files/HostPath.h"
#include "system/streams/YFileStream.h"
#include "system/module/YModule.h"
#include "system/files/YUninstallEntries.h"

#include <string>
#include <vector>

namespace {

// Takes the id of a process that did start; it is either waited for or released, never both.
int32_t Finish(int processId, bool wait) {
    if (wait) return platform::WaitForProcess(processId);
    platform::ReleaseProcess(processId);
    return 0;
}

bool StartsWithNoCase(const YString& text, const char* prefix) {
    const YString head = text.Mid(0, static_cast<int32_t>(std::char_traits<char>::length(prefix)));
    return head.GetLength() == static_cast<int32_t>(std::char_traits<char>::length(prefix)) &&
           head.CompareNoCase(YString::FromCString(prefix)) == 0;
}

} // namespace

int32_t YFile::Execute(const YString& path, const YStringArray* arguments, const YString& workingFolder,
                       bool wait) {
    std::vector<std::string> hostArguments;
    if (arguments)
        for (const YString& argument : *arguments) hostArguments.push_back(ToHostPath(argument));
    // A working folder that cannot be entered is passed over: the program starts in the current one.
    std::string folder = workingFolder.IsEmpty() ? std::string() : ToHostPath(workingFolder);
    if (!folder.empty() && platform::GetTargetKind(folder) != platform::EntryKind::Directory) folder.clear();
    const std::string program = ToHostPath(path);
    int processId = platform::StartProcess(program, hostArguments, folder);
    // A missing path or a folder skips the opener and goes on to the exception below.
    if (processId < 0 && IsFile(path)) {
        // A document rather than a program: the user's application for it opens it, handed the
        // path as one argument.
        const int startError = platform::LastError();
        processId = platform::StartProcess(platform::DocumentOpener(), {program}, folder);
        // When the opener fails too, the error noted before it ran is put back, so the message
        // below does not report the opener's.
        if (processId < 0) platform::SetLastError(startError);
    }
    if (processId < 0) {
        YString message = YFormatter("Could not execute file \"{0}\".").AddText(path).GetResult();
        YString reason;
        GetLastErrorText(reason);
        message.Append(" ");
        message.Append(reason);
        throw YException(message, YErrorCode::General);
    }
    // For a document the process is the opener, so wait and the exit code refer to it.
    return Finish(processId, wait);
}

void YFile::ExecuteWWW(const YString& address) {
    if (address.IsEmpty()) return;
    // Only web addresses go to the browser: a file path or another scheme handed to the opener
    // could start a program.
    if (!StartsWithNoCase(address, "http://") && !StartsWithNoCase(address, "https://")) return;
    RunGuarded("YFile::ExecuteWWW", [&] {
        const int processId = platform::StartProcess(platform::DocumentOpener(), {ToHostPath(address)}, "");
        // A negative id means that nothing started, so there is nothing to release, and the
        // failure stays silent.
        if (processId >= 0) platform::ReleaseProcess(processId);
    });
}

void YFile::GetSoftwareInstallationPath(YString& out, const YString& productEntryName) {
    YString candidate;
    // When the entries cannot be read, candidate stays empty and the search goes on with the
    // folders below.
    RunGuarded("YFile::GetSoftwareInstallationPath", [&] {
        YUninstallEntries entries;
        entries.Open(YUninstallEntries::GetStorePath());
        YString uninstallString;
        if (entries.ReadValue(uninstallString, productEntryName, "UninstallString"))
            candidate = ExtractFilePath(NormalizePath(uninstallString));
    });
    // The uninstall entry may outlive the installation, so its folder also has to pass the setup
    // state test.
    if (!candidate.IsEmpty() && HasSetupState(candidate)) {
        out = candidate;
        return;
    }
    candidate =
        CombinePaths(CombinePaths(YModule::GetSpecialFolder(YModule::kProgramFiles), YModule::kMakerFolder),
                     productEntryName);
    if (HasSetupState(candidate)) {
        out = candidate;
        return;
    }
    // The text is removed wherever it occurs in the path, not only in the entry name. If it does
    // not occur, the same folder is tested again.
    candidate.Replace("Tovarine ", "", true);
    if (HasSetupState(candidate)) {
        out = candidate;
        return;
    }
    // Here out still holds what the caller passed in, because it is set only on success.
    throw YException("Software installation has not been found. Please use the newest installer.",
                     YErrorCode::General);
}
