/*
 * Finds out whether another release should be installed, fetches its setup and starts it.
 * CheckForSelfUpdate reads the version list, obtains a setup that matches its security info and
 * leaves its answer in m_runNormally and m_newSetupPath. LaunchNewSetupForUpdate checks the stored
 * setup once more before starting it, and DownloadSetup only puts a setup into the offline folder.
 * Downloads are held in memory and verified by FetchVerified before they are written, and the
 * ".md5" file is stored beside the setup because the later check reads it from there.
 */
#include "delivery/YDelivery.h"

#include "core/format/YTextJoin.h"
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/streams/YMemoryStream.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "core/values/YBlockText.h"
#include "platform/FileSystem.h"
#include "system/files/HostPath.h"
#include "system/files/YFile.h"
#include "system/module/YModule.h"
#include "system/streams/YFileStream.h"
#include "installer/YProgressReporter.h"
#include "xml/YXMLIterator.h"

#include <memory>

namespace {

// Joined to the setup name by plain concatenation, so the closing slash is needed.
constexpr char kSetupFolder[] = "/download/ykestrawin/";
constexpr char kVersionListFailed[] =
    "Could not download Kestrawin version list - KESTRAWINDATABASE.xml.\nPlease "
    "check your internet connection.\n\n";
constexpr char kCorruptLog[] =
    "Downloaded list of available Kestrawin versions is corrupt, self update will not work. Error: ";
constexpr char kCorruptBox[] = "Downloaded list of available Kestrawin versions is corrupt, self update will "
                               "not work. It is recommended to "
                               "reinstall this app and send this message to our support. Error: ";
// Thrown by ReadVersionDatabase and caught in CheckForSelfUpdate, which appends it to the two
// texts about a corrupt list.
constexpr char kNoVersion[] =
    "No corresponding Kestrawin version found in KESTRAWINDATABASE! XML is corrupted.";

// The setup download's window: its bar follows the download, and it goes full, then away, once
// the setup is stored (or could not be had).
class SetupProgress final : public YProgressSink {
public:
    explicit SetupProgress(std::unique_ptr<YProgressWindowView> window) : m_window(std::move(window)) {}
    // An exception leaving a destructor would end the program, so a failure to fill the bar is
    // dropped and the window is still hidden.
    ~SetupProgress() {
        if (!m_window) return;
        try {
            m_window->SetPosition(1, 0, false);
        } catch (const YException&) {
        }
        m_window->Hide();
    }
    SetupProgress(const SetupProgress&) = delete;
    SetupProgress& operator=(const SetupProgress&) = delete;

    void SetProgressPosition(double position) override { m_window->SetPosition(position, 0, false); }
    // Without a window there is no sink, so a download that uses this pointer does not reach
    // SetProgressPosition with an empty m_window.
    YProgressSink* GetSink() { return m_window ? this : nullptr; }

private:
    std::unique_ptr<YProgressWindowView> m_window;
};

// Rewinds first because verification leaves the content at its end; copying from there would write
// nothing. Failures reach the caller as exceptions, and each caller here has its own answer to
// them.
void WriteFile(const YString& path, YMemoryStream& content) {
    YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
    content.Seek(0, YStream::kFromStart);
    CopyStream(content, file, INT64_MAX);
    file.Close();
}

} // namespace

// Returns true only when the content matches the security info fetched in the same call. On false,
// error holds the text to log and content may hold unverified bytes, so callers must not store it.
// The security info is handed back as received, ready to be saved beside the setup.
bool YDelivery::FetchVerified(const YString& path, bool firstBase, YProgressSink* progress,
                              YMemoryStream& content, YMemoryStream& securityInfo, YString& error) {
    const YString name = ExtractFileName(path);
    // The setup itself first: a setup the server does not have is reported by its own request.
    content.Clear();
    error = DownloadFile(path, content, firstBase, progress, -1, -1);
    if (!error.IsEmpty()) return false;
    securityInfo.Clear();
    error = DownloadFile(Cat(path, ".md5"), securityInfo, firstBase, nullptr, -1, -1);
    if (!error.IsEmpty()) {
        error = YFormatter("Cannot download security info for {0} ({1})")
                    .AddText(name)
                    .AddText(error)
                    .GetResult();
        return false;
    }
    YSecurityInfo info;
    securityInfo.Seek(0, YStream::kFromStart);
    if (info.Read(securityInfo) != YSecurityInfo::kValid) {
        error = YFormatter("Corrupt security info for {0}.").AddText(name).GetResult();
        return false;
    }
    // The download left the stream at its end, and block 0 must be compared with the first digest.
    // The receive buffer has to hold at least one block of YSecurityInfo::kBlockSize.
    content.Seek(0, YStream::kFromStart);
    if (!info.VerifyStream(content, m_receiveBuffer.get())) {
        error =
            YFormatter("The downloaded file {0} does not match its security info.").AddText(name).GetResult();
        return false;
    }
    return true;
}

// Works from the disk alone: the ".md5" file must already lie beside the setup. One that is
// missing, unreadable or states a size of zero counts as no match.
bool YDelivery::FileMatchesSecurityInfo(const YString& path) {
    YSecurityInfo info;
    return info.ReadFile(Cat(path, ".md5")) == YSecurityInfo::kValid && info.VerifyFile(path);
}

// Takes the last entry of the group by position, not by comparing numbers: a group listing 1.2,
// 1.4 and 1.3 gives 1.3. If the last sub-item is of another kind, the search goes on with the next
// group. An empty version at the end means nothing usable was found and throws.
void YDelivery::ReadVersionDatabase(YString& version, YString& setupName) {
    version = YString();
    setupName = YString();
    YXMLSubItemIterator groups(m_versionList, YString("ykestrawin_installers"));
    while (groups.Next()) {
        YXMLItem* group = groups.GetCurrent();
        if (YString(group->GetRequiredAttribute("name").ToText())
                .CompareNoCase(YString("AVAILABLE_VERSIONS_PC")) != 0) {
            continue;
        }
        YXMLItem* last = group->GetLastSubItem();
        if (last && last->GetName().CompareNoCase(YString("ykestrawin")) == 0) {
            version = last->GetRequiredAttribute("version").ToText();
            setupName = last->GetRequiredAttribute("setupname").ToText();
            break;
        }
    }
    if (version.IsEmpty()) {
        WriteLogLine(Cat(kNoVersion, " "));
        throw YException(kNoVersion, YErrorCode::General);
    }
}

// On return, m_runNormally tells the caller what to do: nonzero means the program goes on as it
// is, 0 means that a setup matching its security info lies at m_newSetupPath. Each way out that
// has no such setup must therefore set it to 1, or an unusable path would be taken for a ready
// one.
void YDelivery::CheckForSelfUpdate() {
    if (IsOffline()) {
        m_runNormally = 1;
        return;
    }
    YMemoryStream memory;
    const YString error =
        DownloadFile(YString("/download/YKESTRAWINDATABASE.xml"), memory, false, nullptr, -1, -1);
    YString setupName;
    if (!error.IsEmpty()) {
        GetApplication().ShowErrorMessage(Cat(kVersionListFailed, error), YString());
        WriteLogLine(YString(kVersionListFailed));
    } else {
        try {
            memory.Seek(0, YStream::kFromStart);
            m_versionList.LoadFromText(memory);
            YString version;
            ReadVersionDatabase(version, setupName);
            // Stored before the setup name is checked, so the log line below names the listed
            // version even when the entry is then refused.
            m_newestVersion = version;
            // The setup name is placed in the Downloads folder: it must be a plain name.
            if (!IsPlainFileName(setupName)) {
                throw YException(Cat("Invalid setup name ", setupName), YErrorCode::General);
            }
            // Any other version than this one is installed: the list's last entry is the release
            // the maker wants running, also when it is older (a withdrawn release).
            if (YString(kBuiltInVersion).CompareNoCase(m_newestVersion) != 0) m_runNormally = 0;
        } catch (const YException& failure) {
            WriteLogLine(Cat(kCorruptLog, failure.GetMessage()));
            GetApplication().ShowErrorMessage(Cat(kCorruptBox, failure.GetMessage()), YString());
            // Overrides whatever was set before: a list that cannot be used must not lead to an
            // update.
            m_runNormally = 1;
        }
    }
    WriteLogLine(
        Cat("\nKestrawin update check, is this version up to date? : ", YString::FromInteger(m_runNormally)));
    WriteLogLine(Cat("\nKestrawin currently installed version: ", kBuiltInVersion,
                     " Kestrawin newest available version: ", m_newestVersion));
    if (m_runNormally) return;

    // A nonzero m_checkAutoSelfUpdate skips the question and updates at once.
    if (m_checkAutoSelfUpdate == 0) {
        const YString question =
            YFormatter("A new version {0} of YKestrawin is available.Would you like to update now ? ")
                .AddText(m_newestVersion)
                .GetResult();
        if (!GetApplication().ShowQuestion(question, true, YString(), false)) {
            m_runNormally = 1;
            return;
        }
    }
    // Set before anything is known to lie there, and changed below if the setup has to go
    // elsewhere, so it counts only together with m_runNormally.
    m_newSetupPath = CombinePaths(m_downloadsFolder, setupName);
    WriteLogLine(YString("Performing Kestrawin self update..."));

    // The setup's security info comes from the server in this run, also for a setup that is
    // already in the Downloads folder: a file found there is run only when it matches.
    YMemoryStream content;
    YMemoryStream securityInfo;
    const YString setupPath = Cat(kSetupFolder, setupName);
    if (YFile::Exists(m_newSetupPath)) {
        WriteLogLine(
            YFormatter("\nSetup: {0} for self update already exists! User probably downloaded the latest "
                       "setup manually before and did not run it yet.")
                .AddText(setupName)
                .GetResult());
        YString fetchError;
        securityInfo.Clear();
        // Only the small security info is fetched at first; if the setup on disk matches it, the
        // large download is saved.
        fetchError = DownloadFile(Cat(setupPath, ".md5"), securityInfo, true, nullptr, -1, -1);
        if (fetchError.IsEmpty()) {
            try {
                // Must be written before the check, which reads the security info from beside the
                // setup. If writing or checking fails, the setup is simply fetched again below.
                WriteFile(Cat(m_newSetupPath, ".md5"), securityInfo);
                if (FileMatchesSecurityInfo(m_newSetupPath)) return;
            } catch (const YException&) {
            }
            WriteLogLine(YString(
                "The setup in the Downloads folder does not match its security info; it is fetched anew."));
        } else {
            WriteLogLine(Cat("Download error: ", fetchError));
            // Without security info from the server the setup found on disk cannot be judged, so
            // it is not used.
            m_runNormally = 1;
            return;
        }
    }

    // Created only once a download is certain. As a local object it closes the window on each way
    // out, also when an exception passes through.
    SetupProgress progress(GetApplication().CreateProgressWindow(
        Cat("A new version ", m_newestVersion, " of YKestrawin is available. Updating now...")));
    YString fetchError;
    if (!FetchVerified(setupPath, true, progress.GetSink(), content, securityInfo, fetchError)) {
        // Nothing verified to start: the program goes on as it is.
        WriteLogLine(Cat("Download error: ", fetchError));
        m_runNormally = 1;
        return;
    }
    const YString manual =
        Cat("\nPlease download and install Kestrawin manually from:", m_webSiteAddress, "/downloads");
    try {
        // Either write failing sends both files to the temporary folder, so that setup and
        // security info stay together.
        WriteFile(m_newSetupPath, content);
        WriteFile(Cat(m_newSetupPath, ".md5"), securityInfo);
        WriteLogLine(Cat("Kestrawin  installer sucesfully copied to: ", m_newSetupPath));
    } catch (const YException& failure) {
        WriteLogLine(Cat("Cannot perform Kestrawin self update, error: ", failure.GetMessage(), manual));
        try {
            const YString folder =
                CombinePaths(YModule::GetSpecialFolder(YModule::kTemporary), YString("YKestrawin"));
            if (!YFile::Exists(folder)) YFile::CreatePath(folder);
            // Points the path at the place actually written to; the launch would otherwise look in
            // the Downloads folder.
            m_newSetupPath = CombinePaths(folder, setupName);
            WriteFile(m_newSetupPath, content);
            WriteFile(Cat(m_newSetupPath, ".md5"), securityInfo);
            WriteLogLine(Cat("Kestrawin  installer sucesfully copied to: ", m_newSetupPath));
        } catch (const YException& second) {
            // Neither folder took the files, so there is nothing to start and the program goes on.
            m_runNormally = 1;
            GetApplication().ShowErrorMessage(
                Cat("Cannot perform Kestrawin self update, error: ", second.GetMessage(), manual), YString());
        }
    }
}

// The check is repeated here because the file has been on disk since it was written and may have
// changed. It has to come before the execute permission and the start; a mismatch throws, and
// nothing is launched.
void YDelivery::LaunchNewSetupForUpdate(const YString& setupPath) {
    WriteLogLine(YString("Launching new Kestrawin setup for update."));
    if (!FileMatchesSecurityInfo(setupPath)) {
        throw YException(YFormatter("Setup \"{0}\" does not match its security info and was not started.")
                             .AddText(setupPath)
                             .GetResult(),
                         YErrorCode::General);
    }
    // A downloaded file carries no execute permission; without it the setup would be handed to
    // the desktop's document opener instead of being run. Only a verified setup gets it.
    platform::MakeExecutableByOwner(ToHostPath(setupPath));
    YStringArray arguments;
    arguments.Add(YString("/silent"));
    arguments.Add(YString("/run"));
    StartProgram(setupPath, arguments);
    WriteLogLine(YString("Launched new Kestrawin setup for update."));
}

// Failed downloads and invalid names are only logged, while a failed save is shown to the user;
// the caller gets no result either way. The name is checked first because it becomes part of both
// the server path and the local one.
void YDelivery::DownloadSetup(const YString& setupName) {
    if (!IsPlainFileName(setupName)) {
        WriteLogLine(Cat("Download error: invalid setup name \nsetup file: ", setupName));
        return;
    }
    const YString target = CombinePaths(m_offlineFolder, setupName);
    // Presence alone decides: a setup already in the offline folder costs no request.
    if (YFile::Exists(target)) return;
    YMemoryStream content;
    YMemoryStream securityInfo;
    YString error;
    if (!FetchVerified(Cat(kSetupFolder, setupName), true, nullptr, content, securityInfo, error)) {
        WriteLogLine(Cat("Download error: ", error, " \nsetup file: ", setupName));
        return;
    }
    try {
        WriteFile(target, content);
        // The security info travels with the setup, so the machine that starts it can check it.
        WriteFile(Cat(target, ".md5"), securityInfo);
        WriteLogLine(Cat("Kestrawin  installer sucesfully copied to: ", target));
    } catch (const YException& failure) {
        GetApplication().ShowErrorMessage(Cat("Cannot save setup: ", target, failure.GetMessage()),
                                          YString());
    }
}
