/*
 * Performs one download attempt for an item and resumes what earlier attempts left on disk.
 * DownloadItem fills an ItemPlan step by step: FormItemPlan sets the address and paths,
 * PrepareSecurityInfo loads the block checks, and RunTransfer lets PlanResume settle the starting
 * length before TransferBlocks appends verified blocks. The order matters, since each step reads
 * what the earlier ones put into the plan. Refusals and bad security info show their own text and
 * return, while a YException from these steps ends in FailItem. Success goes through FinishItem,
 * which sets the flags and saves the settings.
 */
#include "delivery/YDelivery.h"

#include "delivery/YBlockReceiver.h"

#include "core/format/YTextJoin.h"
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/format/YValueText.h"
#include "core/text/YPathText.h"
#include "platform/SystemTime.h"
#include "system/streams/YFileStream.h"
#include "system/files/YFile.h"
#include "net/YHTTPStream.h"
#include "xml/YXMLItem.h"

#include <cmath>

namespace {

// Shown when an offline addon has no stored security info; the leading space joins it to the
// item's name.
constexpr char kFirstRefusal[] = " addon in offline mode. Addon is not present in offline installation data. "
                                 "You have to i.e. install this "
                                 "addon manually by clicking button 'Install manually/3rd party addons', or "
                                 "include it in offline installation "
                                 "data.";
// Shown when the security info is there but the addon's data is missing or has the wrong size.
constexpr char kSecondRefusal[] = " addon in offline mode. You have to install this addon manually by "
                                  "clicking button 'Install manually/3rd "
                                  "party addons'.";
// Serves as log line, status text and exception message alike.
constexpr char kInvalidData[] = "Invalid data has been intercepted, download will resume.";
constexpr int32_t kSpeedRing = 32;

} // namespace

// The working data of one attempt, owned by DownloadItem. It lives outside the try block there, so
// newBlocks survives a failure and can still be reported.
struct YDelivery::ItemPlan {
    bool package = false;
    YString displayName;
    YString address;
    YString fileName;
    YString localFile;
    YString securityInfoPath;
    YString sourceFile; // an addon taken from the local source folder
    YSecurityInfo info;
    int64_t stored = 0;     // the verified length kept from earlier attempts
    int32_t newBlocks = 0;  // blocks verified and kept by this attempt
};

// What an attempt that ended early leaves for the job driver: only its progress.
YDownloadResult YDelivery::Unfinished(const ItemPlan& plan) {
    YDownloadResult result;
    result.newBlocks = plan.newBlocks;
    return result;
}

void YDelivery::StatusForItem(YDeliveryItem& item, const YString& text) {
    // Addons move the bar back to 0 with their messages; a package leaves the overall bar alone.
    SetStatusInfo(text, !item.IsPackage(), 0);
}

// The current item is cleared before the row is refreshed, so whatever asks GetCurrentItem during
// the refresh finds no active download.
void YDelivery::EndCompleted(YDeliveryItem& item) {
    m_currentItem.store(nullptr);
    item.UpdateStateTexts();
}

YDownloadResult YDelivery::DownloadItem(YInstallItem& item) {
    YDeliveryInstallItem view(item);
    return DownloadItem(view);
}

// Passing the item spares InstallAddon the lookup by file name. A failed installation also clears
// the downloaded flag through FailItem, although the file itself stays on disk.
void YDelivery::InstallDownloadedAddon(YInstallItem& item, const YString& localFile) {
    try {
        InstallAddon(&item, localFile);
    } catch (const YException& failure) {
        YDeliveryInstallItem view(item);
        FailItem(view, failure);
    }
}

// Ends a failed attempt: the message goes to the log and the status line, and the bar returns to 0
// for packages too, unlike in StatusForItem. No file is deleted, so blocks already written remain
// for a later resume, and the queued flag is left as it is.
void YDelivery::FailItem(YDeliveryItem& item, const YException& failure) {
    WriteLogLine(Cat("  Exception ", failure.GetMessage(), " "));
    m_jobRunning.exchange(0);
    SetStatusInfo(failure.GetMessage(), true, 0);
    item.SetDownloading(false);
    item.SetDownloaded(false);
    EndCompleted(item);
}

YDownloadResult YDelivery::DownloadItem(YDeliveryItem& item) {
    ItemPlan plan;
    plan.package = item.IsPackage();
    SetJobInterval(plan.package ? 1 : 500);
    // Must come before the version node and the URL are read, because an addon chooses here which
    // version it fetches.
    item.BeginDownload();
    m_currentItem.store(&item);
    GetApplication().SetProgressBarEnabled(true);
    item.GetName(plan.displayName);
    YXMLItem* version = item.GetCurrentVersionNode();
    if (!plan.package && version) {
        // The display name counts updates one lower than the version attribute: version 3 of
        // "Name" is shown as "Name_Update2".
        const int32_t number = version->GetRequiredAttribute("version").ToInt32();
        plan.displayName.Append(YString("_Update"));
        plan.displayName.Append(YString::FromInteger(int64_t(number) - 1));
    }
    WriteLogLine(Cat("\nSTARTING DOWNLOAD FOR ITEM ", plan.displayName));

    try {
        FormItemPlan(item, plan);
        // False means the reason has already been shown, so the driver gets an empty result and
        // FailItem is not involved.
        if (!PrepareSecurityInfo(item, plan)) return {};
        return RunTransfer(item, plan);
    } catch (const YException& failure) {
        FailItem(item, failure);
        return Unfinished(plan);
    }
}

// Derives all names from the server base plus the item's URL: "/a/b.zip" is stored as "b.zip" with
// "b.zip.md5" beside it. Both checks run before CreatePath, so a rejected name or folder creates
// nothing on disk.
void YDelivery::FormItemPlan(YDeliveryItem& item, ItemPlan& plan) {
    YString url;
    item.GetURL(url);
    plan.address = Cat(m_firstServerBase, url);
    plan.fileName = ExtractFileName(plan.address);
    // The name and the folder come from the server's lists: neither may lead out of the storage
    // folder.
    if (!IsPlainFileName(plan.fileName)) {
        throw YException(Format1("Invalid file name in the address {0}.", plan.address), YErrorCode::General);
    }
    YString relative;
    // An addon leaves this empty, and its file goes directly into the download folder.
    if (plan.package) item.GetRelativeFolder(relative, false);
    if (!IsConfinedRelativePath(relative)) {
        throw YException(Format1("Invalid item folder {0}.", relative), YErrorCode::General);
    }
    const YString folder = CombinePaths(plan.package ? m_downloaderFolder : m_downloadFolder, relative);
    YFile::CreatePath(folder);
    plan.localFile = CombinePaths(folder, plan.fileName);
    plan.securityInfoPath = Cat(plan.localFile, ".md5");
    // The item learns its paths before any data arrives, so they are set even if the attempt fails
    // later.
    item.SetLocalFile(plan.localFile, plan.fileName);
    WriteLogLine(Cat("  url ", plan.address));
    WriteLogLine(Cat("  md5 path ", plan.securityInfoPath));
}

// Reuses the stored security info unless the item is marked fresh or has none; info that cannot be
// used is deleted so that the next attempt fetches it again.
bool YDelivery::PrepareSecurityInfo(YDeliveryItem& item, ItemPlan& plan) {
    const bool stored = YFile::Exists(plan.securityInfoPath);
    if (item.IsFreshDownload() || !stored) {
        // Only addons are refused here; a package without stored info goes on to DownloadFile even
        // in offline mode.
        if (IsOffline() && !plan.package && !stored) {
            RefuseOffline(item, true);
            return false;
        }
        StatusForItem(item, Format1("Downloading security info for {0}...", plan.displayName));
        YString error;
        int64_t received = 0;
        {
            // The inner scope closes the file before it is deleted or read below.
            YFileStream file(plan.securityInfoPath, YFileStream::kWrite | YFileStream::kCreate);
            YString url;
            item.GetSecurityInfoURL(url);
            error = DownloadFile(url, file, true, nullptr, -1, -1);
            received = file.GetSize();
            file.Close();
        }
        // An empty file counts as a failure even if the transfer reported none, and this text then
        // replaces any transfer error.
        if (received == 0) error = YString("Security info is empty.");
        if (!error.IsEmpty()) {
            try {
                // A partial file left here would pass the Exists test next time and be taken for
                // stored info. A failed delete is ignored so that the original error is still
                // shown.
                YFile::Delete(plan.securityInfoPath);
            } catch (const YException&) {
            }
            item.SetDownloading(false);
            item.SetDownloaded(false);
            item.UpdateStateTexts();
            const YString text = YFormatter("Cannot download security info for {0} ({1})")
                                     .AddText(plan.displayName)
                                     .AddText(error)
                                     .GetResult();
            StatusForItem(item, text);
            WriteLogLine(Cat("   ", text));
            return false;
        }
    }
    const int32_t state = plan.info.ReadFile(plan.securityInfoPath);
    if (state == YSecurityInfo::kValid) return true;
    try {
        YFile::Delete(plan.securityInfoPath);
    } catch (const YException&) {
    }
    const YString text =
        state == YSecurityInfo::kZeroSize
            ? Format1("Corrupt security info for {0}.", plan.displayName)
            : Format1("Corrupt security info for {0}, trying to re-download!", plan.displayName);
    StatusForItem(item, text);
    WriteLogLine(Cat("   ", text));
    // Only unreadable info makes the worker wait before it returns; a zero size returns at once.
    if (state == YSecurityInfo::kUnreadable) Pause(500);
    return false;
}

// Ends an offline addon's attempt without an exception. The text uses the plain item name, without
// the "_Update" suffix of the display name, and the progress bar is not moved.
void YDelivery::RefuseOffline(YDeliveryItem& item, bool firstText) {
    m_currentItem.store(nullptr);
    item.SetInstallAfterDownload(true);
    item.UpdateStateTexts();
    YString name;
    item.GetName(name);
    SetStatusInfo(Cat("Cannot download ", name, firstText ? YString(kFirstRefusal) : YString(kSecondRefusal)),
                  false, 0);
}

// Sets the final flags and picks the outcome. An item to be installed becomes kPackageReady or
// kAddonReady, an addon that is only fetched becomes kVersionFetched, and a package that is only
// fetched keeps the default outcome. The fresh mark is cleared here but not in FailItem; while it
// is set, PlanResume starts at byte 0.
YDownloadResult YDelivery::CompleteItem(YDeliveryItem& item, ItemPlan& plan) {
    item.SetQueued(false);
    item.SetDownloading(false);
    item.SetDownloaded(true);
    item.SetFreshDownload(false);
    item.UpdateStateTexts();
    YDownloadResult result;
    result.newBlocks = plan.newBlocks;
    result.localFile = plan.localFile;
    result.displayName = plan.displayName;
    if (item.IsInstallAfterDownload())
        result.outcome = plan.package ? YDownloadResult::kPackageReady : YDownloadResult::kAddonReady;
    else if (!plan.package)
        result.outcome = YDownloadResult::kVersionFetched;
    return result;
}

namespace {

// The length of the stored part whose blocks all match; a stored file may have come from
// elsewhere (another copy, an older run), and a size that matches proves nothing.
int64_t VerifiedPrefix(YFileStream& file, const YSecurityInfo& info, uint8_t* buffer) {
    file.Seek(0, YStream::kFromStart);
    int64_t verified = 0;
    for (int64_t index = 0; verified < info.GetSize(); ++index) {
        // Only the last block may be short: a size of 2.5 blocks is read as 1, 1 and 0.5. The
        // buffer must therefore hold a whole block, and the result is either the full size or a
        // multiple of the block size.
        const int64_t want = std::min<int64_t>(YSecurityInfo::kBlockSize, info.GetSize() - verified);
        const int64_t read = ReadFully(file, buffer, want);
        if (read != want || !info.VerifyBlock(index, buffer, read)) break;
        verified += read;
    }
    return verified;
}

} // namespace

// Leaves the local file open with its position at plan.stored, where TransferBlocks goes on
// writing. An offline addon can only come from the local source folder or from a file already
// complete in size; otherwise it is refused.
bool YDelivery::PlanResume(YDeliveryItem& item, ItemPlan& plan, YFileStream& local) {
    const int64_t expected = plan.info.GetSize();
    const bool offlineAddon = IsOffline() && !plan.package;

    if (!m_localSourceFolder.IsEmpty() && !plan.package) {
        // "/download/" has 10 characters, so an address ending in "/download/a/b.zip" leaves
        // "a/b.zip". That rest is joined to the source folder and must not lead out of it.
        const int32_t at = plan.address.FindNoCase(YString("/download/"));
        const YString rest = at < 0 ? YString() : plan.address.Mid(at + 10, INT32_MAX);
        if (at < 0 || !IsConfinedRelativePath(rest)) {
            throw YException(Format1("Weird non-local url {0}!", plan.address), YErrorCode::General);
        }
        plan.sourceFile = CombinePaths(m_localSourceFolder, rest);
        if (!YFile::IsFile(plan.sourceFile)) {
            throw YException(Format1("Local file {0} does not exist!", plan.sourceFile), YErrorCode::General);
        }
        // Offline, a source of the wrong size is refused at once; online, the block checks of the
        // transfer decide.
        if (offlineAddon && YFile::GetFileSize(plan.sourceFile) != expected) {
            RefuseOffline(item, false);
            return false;
        }
    }
    const bool fromSource = !plan.sourceFile.IsEmpty();

    if (item.IsFreshDownload() || !YFile::Exists(plan.localFile)) {
        // The refusal comes before Open, which would otherwise leave an empty file that the next
        // attempt finds as existing.
        if (offlineAddon && !fromSource) {
            RefuseOffline(item, false);
            return false;
        }
        local.Open(plan.localFile, YFileStream::kWrite | YFileStream::kCreate);
        plan.stored = 0;
        return true;
    }
    local.OpenForAppend(plan.localFile);
    int64_t stored = local.GetSize();
    WriteLogLine(YFormatter("  already exists, {0} bytes").AddInteger(stored).GetResult());
    if (offlineAddon && !fromSource && stored != expected) {
        RefuseOffline(item, false);
        return false;
    }
    // A matching size is not enough, so the whole file is checked. If that fails, the good blocks
    // at the front are kept and the rest is fetched again.
    if (stored == expected) {
        const int64_t verified = VerifiedPrefix(local, plan.info, m_receiveBuffer.get());
        if (verified != expected) {
            WriteLogLine(YFormatter("  failed its check after {0} bytes").AddInteger(verified).GetResult());
            stored = verified / kBlockSize * kBlockSize;
            local.Seek(stored, YStream::kFromStart);
            local.Truncate();
        } else {
            // The check moved the file position, so it is set back to the end.
            local.Seek(0, YStream::kFromEnd);
        }
    } else if (stored > expected || stored % kBlockSize != 0) {
        WriteLogLine(YFormatter("  too big or incorrect size, {0} bytes").AddInteger(stored).GetResult());
        // Checks cover whole blocks, so a resume has to start on a block boundary: 2.5 stored
        // blocks of an expected 10 are cut to 2.
        stored = std::min(stored, expected) / kBlockSize * kBlockSize;
        WriteLogLine(YFormatter("  fixing to {0} bytes").AddInteger(stored).GetResult());
        // The file is cut at the current position, which is then also the place of the next write.
        local.Seek(stored, YStream::kFromStart);
        local.Truncate();
    }
    plan.stored = stored;
    return true;
}

// The flags reach the item's state before the settings are saved. A failed save is ignored, so it
// cannot turn a finished download into a failed one.
YDownloadResult YDelivery::FinishItem(YDeliveryItem& item, ItemPlan& plan, bool saveAll) {
    const YDownloadResult result = CompleteItem(item, plan);
    m_currentItem.store(nullptr);
    item.UpdateStateTexts();
    try {
        SaveSettingsDocuments(saveAll);
    } catch (const YException&) {
    }
    EndCompleted(item);
    return result;
}

YDownloadResult YDelivery::RunTransfer(YDeliveryItem& item, ItemPlan& plan) {
    const int64_t expected = plan.info.GetSize();
    YFileStream local;
    if (!PlanResume(item, plan, local)) return {};

    // Nothing is left to fetch, so no connection is opened.
    if (plan.stored == expected) {
        SetStatusInfo(Format1("Download of {0} finished succesfully", plan.displayName), true,
                      plan.package ? item.GetProgressShare(float(expected), float(expected)) : 1.0);
        WriteLogLine(YString("  finished!"));
        local.Close();
        return FinishItem(item, plan, true);
    }

    // The data: the server from the stored length on, or the local source file read from there
    // (verified the same way, and only ever read).
    YHTTPStream http;
    YFileStream source;
    YStream* connection = &http;
    if (!plan.sourceFile.IsEmpty()) {
        source.Open(plan.sourceFile, YFileStream::kRead);
        source.Seek(plan.stored, YStream::kFromStart);
        connection = &source;
    } else {
        WriteLogLine(Cat("\nDownloading file ", plan.address));
        http.Open(plan.address);
        // The range is open-ended: with nothing stored it is "bytes=0-", the whole file.
        http.SetRequestHeader(YString("Range"), YFormatter("bytes={0}-").AddInteger(plan.stored).GetResult());
        if (!http.SendRequest(5)) {
            // The server's status line becomes the exception text and so reaches the user through
            // FailItem.
            YString status = http.GetStatusLine();
            status.TrimLeft();
            status.TrimRight();
            throw YException(status, YErrorCode::General);
        }
    }
    if (plan.package) {
        SetStatusInfo(Format1("Downloading package {0}...", plan.displayName), true,
                      item.GetProgressShare(float(plan.stored), float(expected)));
    } else {
        SetStatusInfo(Format1("Downloading {0}...", plan.displayName), true, 0);
    }

    // A cancelled transfer neither completes nor fails the item; the blocks written so far stay in
    // the local file.
    if (!TransferBlocks(item, plan, *connection, local)) {
        local.Close();
        return Unfinished(plan);
    }
    local.Close();
    SetStatusInfo(YFormatter("Downloading {0}{1} ... downloading finished sucessfully.")
                      .AddText(plan.package ? YString("package ") : YString())
                      .AddText(plan.displayName)
                      .GetResult(),
                  true, plan.package ? double(item.GetProgressShare(float(expected), float(expected))) : 1.0);
    return FinishItem(item, plan, false);
}

// The speed over the last 32 blocks, from the time stamps of their arrival.
class YDelivery::TransferSpeed {
public:
    // Every stamp starts at the creation time, so the 32nd block, which comes back to slot 0, is
    // measured against the start.
    TransferSpeed() {
        const uint32_t start = platform::MonotonicMilliseconds();
        for (uint32_t& stamp : m_ring) stamp = start;
    }
    // Counts one block arrived now; returns whether a whole ring of blocks has been seen.
    bool AddBlock(uint32_t now) {
        // The slot moved to still holds the stamp of 32 blocks ago. The speed must be read between
        // AddBlock and Stamp; after Stamp the elapsed time would be 0.
        m_index = (m_index + 1) % kSpeedRing;
        m_now = now;
        return ++m_blocks >= kSpeedRing;
    }
    // Mebibytes per second over the ring; valid once AddBlock said so.
    double MiBPerSecond() const {
        // Unsigned subtraction stays right when the millisecond counter wraps, and the minimum of
        // 1 prevents a division by zero.
        const uint32_t elapsed = std::max<uint32_t>(m_now - m_ring[m_index], 1u);
        // 32 blocks of one mebibyte times 1000 ms: a ring that took 4000 ms gives 8 MiB/s. The
        // factor must change along with kSpeedRing.
        return 32000.0 / double(elapsed);
    }
    void Stamp() { m_ring[m_index] = m_now; }

private:
    uint32_t m_ring[kSpeedRing];
    int32_t m_index = 0;
    int64_t m_blocks = 0;
    uint32_t m_now = 0;
};

YString YDelivery::TransferText(const ItemPlan& plan, int64_t position, const TransferSpeed* speed) {
    const YString prefix = plan.package ? YString("package ") : YString();
    // Counts whole blocks, so 2.5 blocks show as 2 MB.
    const int64_t mebibytes = position / kBlockSize;
    if (!speed) {
        return YFormatter("Downloading {0}{1} ... downloaded {2} MB")
            .AddText(prefix)
            .AddText(plan.displayName)
            .AddInteger(mebibytes)
            .GetResult();
    }
    const double perSecond = speed->MiBPerSecond();
    const double remainingMiB = double((plan.info.GetSize() - position) / kBlockSize);
    YString remaining;
    // With 100 blocks left at 8 MiB/s, 12.5 seconds are rounded to 13; less than one block left
    // counts as 0.
    DurationToText(remaining, static_cast<int64_t>(std::llround(remainingMiB / perSecond)));
    return YFormatter("Downloading {0}{1} ... {2.2} MB/s, downloaded {3} MB, remaining {4}")
        .AddText(prefix)
        .AddText(plan.displayName)
        .AddDouble(perSecond)
        .AddInteger(mebibytes)
        .AddText(remaining)
        .GetResult();
}

// Asked after each kept block. A package yields only to the offline cancel bit, while an addon
// also stops for a pending operation, an offline job or a removal request.
bool YDelivery::IsTransferCancelled(YDeliveryItem& item) {
    if (item.IsPackage()) return (offlineCancel.load() & 1) != 0;
    // The lock covers both the test and the change of offlineJobKind, so other holders of it see
    // them as one step.
    YLockGuard guard(&m_itemListLock);
    const uint8_t cancel = offlineCancel.load() & 1;
    if (GetOperation() == 0 && offlineJobKind.load() == 0 && !cancel && !(removeAddonsRequest.load() & 1))
        return false;
    if (cancel) offlineJobKind.store(2);
    return true;
}

bool YDelivery::TransferBlocks(YDeliveryItem& item, ItemPlan& plan, YStream& connection, YFileStream& local) {
    const int64_t expected = plan.info.GetSize();
    TransferSpeed speed;
    // Blocks arrive and are checked ahead of this loop, which keeps them and reports.
    YBlockReceiver receiver(connection, plan.info, plan.stored);
    for (int64_t position = plan.stored; position < expected;) {
        // Both stop conditions throw, so they end in FailItem, unlike a cancel. They are tested
        // before waiting for the next block.
        if (workerStopCounter.load() > 0)
            throw YException("Download manager is being closed.", YErrorCode::General);
        // A cleared queued flag stops the item only if it has no version node; an addon fetching
        // an update goes on without being queued.
        if (!item.GetCurrentVersionNode() && !item.GetPendingVersionNode() && !item.IsQueued()) {
            throw YException("Download has been stopped.", YErrorCode::General);
        }
        const YBlockReceiver::Block block = receiver.Next();
        const int64_t read = block.size;
        if (read <= 0) throw YException("Server has disconnected.", YErrorCode::General);
        // A bad block is never written, so this loop adds only verified data to the file.
        if (!block.verified) {
            WriteLogLine(YString(kInvalidData));
            StatusForItem(item, YString(kInvalidData));
            throw YException(kInvalidData, YErrorCode::General);
        }
        local.Write(block.data, read);
        local.Flush();
        // A verified, kept block: the attempt made progress, whatever ends it.
        ++plan.newBlocks;
        position += read;

        const bool timed = speed.AddBlock(platform::MonotonicMilliseconds());
        // Must run before Stamp, because the text reads the oldest stamp of the ring.
        SetStatusInfo(TransferText(plan, position, timed ? &speed : nullptr), true,
                      plan.package ? double(item.GetProgressShare(float(position), float(expected)))
                                   : double(position) / double(expected));
        speed.Stamp();
        // Tested after the block is kept and counted. A cancel noticed after the last block still
        // returns false, although the file then has its full length.
        if (IsTransferCancelled(item)) return false;
    }
    return true;
}
