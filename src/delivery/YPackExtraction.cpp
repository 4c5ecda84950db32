#include "delivery/YContentPacks.h"
#include "delivery/YPackReadBlock.h"
#include "delivery/YSecurityInfo.h"

#include "core/format/YTextJoin.h"
#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/format/YFormatter.h"
#include "core/streams/YMemoryStream.h"
#include "core/text/YPathText.h"
#include "core/values/YDateTime.h"
#include "presets/YPresetFileMerge.h"
#include "resources/YLargeResourceLibrary.h"
#include "platform/ProcessorTopology.h"
#include "platform/VirtualMemory.h"
#include "system/files/HostPath.h"
#include "system/files/YFile.h"
#include "system/files/YFileReplacement.h"
#include "system/module/YModule.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/module/YSystem.h"
#include "system/streams/YFileStream.h"
#include "system/threads/YSemaphore.h"
#include "system/threads/YThreadPool.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using packread::AlignedBlock;
using packread::kReadBufferSize;

void AppendEntry(YXMLItem& description, const YString& kind, const YString& relative) {
    description.AppendSubItem(kind).GetValue().SetText(relative);
}

// The "dir" and "file" sub-items of a definition item, in document order.
template <class Visit> void ForEachEntry(YXMLItem& item, const YString& kind, Visit&& visit) {
    for (YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext())
        if (sub->GetName().CompareNoCase(kind) == 0) visit(*sub);
}

// The sum of the packed files' sizes for the progress display, refused as the library's own
// corruption when a size or the sum does not fit in 63 bits.
int64_t TotalFileSize(YXMLItem& item) {
    int64_t total = 0;
    ForEachEntry(item, "file", [&](YXMLItem& file) {
        YString text;
        file.GetAttributeText(text, "filesize", YString());
        int64_t size = 0;
        if (!YSecurityInfo::ReadSizeLine(text, size) || __builtin_add_overflow(total, size, &total))
            YLargeResourceLibrary::ThrowCorrupt();
    });
    return total;
}

// Reads a packed file to its end: a decompressor may hand out short pieces before the end, so only
// a read of 0 ends it. The bytes must be exactly the declared size.
template <class Sink> int64_t ReadWholeEntry(YStream& entry, uint8_t* buffer, const YString& relative, Sink&& sink) {
    const int64_t expected = entry.GetSize();
    int64_t total = 0;
    while (true) {
        const int64_t read = entry.Read(buffer, kReadBufferSize);
        if (read <= 0) break;
        sink(read);
        total += read;
    }
    if (total != expected) {
        throw YException(YFormatter("Packed file \"{0}\" ended after {1} of {2} bytes.")
                             .AddText(relative)
                             .AddInteger(total)
                             .AddInteger(expected),
                         YErrorCode::General);
    }
    return total;
}

// One packed file of a pack to extract, and what its extraction gave.
struct YExtractFile {
    std::unique_ptr<YLargeResourceEntry> entry;
    YString target;
    YString relative;
    int64_t bytes = 0;
    // The pieces as they were read, for the progress steps.
    std::vector<int64_t> reads;
    std::optional<YException> failure;
};

// Inflates the file and writes it beside its target, then puts it in place. The replacement alone
// keeps a killed run from leaving a torn file; no flush per file, which would cost more than the
// extraction itself.
void ExtractOne(YExtractFile& file) {
    try {
        // Written beside the target and put over it whole: a kill leaves the old file.
        YFileReplacement output(file.target, false);
        if (const uint8_t* stored = file.entry->GetStoredBytes()) {
            // A stored file goes out from the library's memory in one write; the progress still
            // moves in the steps of a read.
            file.bytes = file.entry->GetStream().GetSize();
            platform::PrefaultForReading(stored, static_cast<std::size_t>(file.bytes));
            output.Write(stored, file.bytes);
            for (int64_t done = 0; done < file.bytes; done += kReadBufferSize)
                file.reads.push_back(std::min<int64_t>(kReadBufferSize, file.bytes - done));
        } else {
            AlignedBlock buffer;
            file.bytes = ReadWholeEntry(file.entry->GetStream(), buffer.data, file.relative, [&](int64_t read) {
                output.Write(buffer.data, read);
                file.reads.push_back(read);
            });
        }
        output.Commit();
    } catch (const YException& failure) {
        file.failure = failure;
    } catch (const std::bad_alloc&) {
        file.failure =
            YException(Format1("Packed file \"{0}\" could not be extracted.", file.relative), YErrorCode::General);
    }
    file.entry.reset();
}

// A run of consecutive packed files extracted one after another on a worker of the pool: the files
// of a pack are independent, and a run costs one hand-over to the worker and one signal back where
// a file each would cost a thread switch each. The run stops at its first failure, as one thread
// writing file after file would.
class YExtractTask final : public YTask {
public:
    // A run ends at this many files or bytes, whichever comes first.
    static constexpr std::size_t kMostFiles = 16;
    static constexpr int64_t kMostBytes = int64_t{2} << 20;

    explicit YExtractTask(YSemaphore& done) : m_done(done) {}

    void Add(std::unique_ptr<YLargeResourceEntry> entry, const YString& target, const YString& relative) {
        m_bytes += entry->GetStream().GetSize();
        YExtractFile& file = m_files.emplace_back();
        file.entry = std::move(entry);
        file.target = target;
        file.relative = relative;
    }
    bool IsEmpty() const { return m_files.empty(); }
    bool IsFull() const { return m_files.size() >= kMostFiles || m_bytes >= kMostBytes; }

    void Run(YThreadPool&, YWorkerThread&) override {
        for (YExtractFile& file : m_files) {
            ExtractOne(file);
            if (file.failure) break;
        }
        m_finished.store(true, std::memory_order_release);
        m_done.Release();
    }

    bool IsFinished() const { return m_finished.load(std::memory_order_acquire); }
    // In pack order; after a failure the files behind it were not started.
    const std::vector<YExtractFile>& GetFiles() const { return m_files; }

private:
    YSemaphore& m_done;
    std::vector<YExtractFile> m_files;
    int64_t m_bytes = 0;
    std::atomic<bool> m_finished{false};
};

// The extraction runs in the order of the pack, two per usable processor at a time (more only
// make the writers wait for each other on the folders). Results are taken in that order, so the
// progress and the totals come as one thread would give them, and the first failure in pack order
// is the one reported. However the extraction is left, no task is deleted while a worker may still
// run it.
class YExtractWindow {
public:
    explicit YExtractWindow(YThreadPool& pool)
        : m_pool(pool),
          m_limit(2 * std::max<int32_t>(std::min(pool.GetWorkerCount(), platform::UsableProcessorCount()), 1)) {}
    ~YExtractWindow() {
        for (auto& task : m_tasks) task->WaitUntilIdle(false);
    }
    YExtractWindow(const YExtractWindow&) = delete;
    YExtractWindow& operator=(const YExtractWindow&) = delete;

    // Adds the file to the run being gathered; `take` gets the results of the oldest files while
    // the window is full.
    template <class Take>
    void Add(std::unique_ptr<YLargeResourceEntry> entry, const YString& target, const YString& relative, Take&& take) {
        if (!m_gathering) m_gathering = std::make_unique<YExtractTask>(m_done);
        m_gathering->Add(std::move(entry), target, relative);
        if (m_gathering->IsFull()) Queue(take);
    }
    // Extracts everything added and takes every result.
    template <class Take> void Finish(Take&& take) {
        if (m_gathering && !m_gathering->IsEmpty()) Queue(take);
        while (!m_tasks.empty()) TakeOldest(take);
    }

private:
    template <class Take> void Queue(Take&& take) {
        m_pool.AddTask(m_gathering.get(), 2);
        m_tasks.push_back(std::move(m_gathering));
        while (static_cast<int32_t>(m_tasks.size()) >= m_limit) TakeOldest(take);
    }
    template <class Take> void TakeOldest(Take&& take) {
        YExtractTask& oldest = *m_tasks.front();
        // Every task releases the signal once; a release of a younger task only sends the loop
        // round to look again.
        while (!oldest.IsFinished()) m_done.Wait(true);
        oldest.WaitUntilIdle(false);
        std::unique_ptr<YExtractTask> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        for (const YExtractFile& file : task->GetFiles()) take(file);
    }

    YThreadPool& m_pool;
    int32_t m_limit;
    YSemaphore m_done;
    std::unique_ptr<YExtractTask> m_gathering;
    std::deque<std::unique_ptr<YExtractTask>> m_tasks;
};

void AddTotals(YXMLItem* description, int64_t bytes, int32_t files) {
    for (YXMLItem* item = description; item; item = item->GetParent()) {
        YVariant size;
        size.SetInt64((item->HasAttribute("size") ? item->GetCachedAttribute().ToInt64() : 0) + bytes);
        item->SetAttribute("size", size);
        YVariant count;
        count.SetInt32((item->HasAttribute("count") ? item->GetCachedAttribute().ToInt32() : 0) + files);
        item->SetAttribute("count", count);
    }
}

} // namespace

void ThrowPackEntryOutside(const YString& relative) {
    throw YException(Format1("Pack entry \"{0}\" lies outside its folder and is refused.", relative),
                     YErrorCode::General);
}

YString GetInstallLogPath() {
    const YString folder = YModule::GetDataPath_User("InstalledProducts", false);
    RunGuarded("Create install log path", [&] { YFile::CreatePath(folder); });
    return folder;
}

bool IsPackConfined(YXMLItem& definition, YString& refused) {
    bool confined = true;
    const auto check = [&](YXMLItem& entry) {
        if (!confined) return;
        const YString relative = entry.GetRequiredAttribute("path").ToText();
        YString ignored;
        if (!YLargeResourceLibrary::ResolveInsideFolder("/", relative, ignored)) {
            refused = relative;
            confined = false;
        }
    };
    ForEachEntry(definition, "dir", check);
    ForEachEntry(definition, "file", check);
    return confined;
}

void ExtractPack(YLargeResourceLibrary& library, const YString& destination, YProgressReporter reporter,
                 YXMLItem* definition, YXMLItem* description, bool merge) {
    YXMLItem& item = definition ? *definition : library.GetDefinition();
    // A hostile pack is refused as a whole before the first folder is made.
    YString refused;
    if (!IsPackConfined(item, refused)) ThrowPackEntryOutside(refused);

    if (reporter.HasAny()) {
        const int64_t total = TotalFileSize(item);
        const double maximum = total < 1 ? 1.0 : static_cast<double>(total);
        reporter.SetText(YString(), true);
        if (reporter.window) reporter.window->SetStatus(YString(), 0, maximum, 0, 0, true);
        if (reporter.bar) reporter.bar->SetRange(0, maximum, 0, true);
    }

    ForEachEntry(item, "dir", [&](YXMLItem& dir) {
        const YString relative = dir.GetRequiredAttribute("path").ToText();
        YString target;
        if (!YLargeResourceLibrary::ResolveInsideFolder(destination, relative, target)) ThrowPackEntryOutside(relative);
        YFile::CreatePath(target);
        if (description) AppendEntry(*description, "dir", relative);
    });

    AlignedBlock buffer;
    int64_t bytes = 0;
    int32_t files = 0;
    std::set<std::string> cleanedFolders;
    YThreadPool& pool = GetSystem().GetGeneralPool();
    if (pool.GetWorkerCount() == 0) pool.Create(false, -1);
    YExtractWindow window(pool);
    std::optional<YException> failure;
    const auto take = [&](const YExtractFile& done) {
        if (failure) return;
        if (done.failure) {
            failure = done.failure;
            return;
        }
        for (const int64_t read : done.reads) {
            if (reporter.window) reporter.window->AddPosition(static_cast<double>(read), 0, false);
            if (reporter.bar) reporter.bar->AddPosition(static_cast<double>(read), false);
        }
        bytes += done.bytes;
        ++files;
    };
    ForEachEntry(item, "file", [&](YXMLItem& file) {
        // After a failure nothing more is started, as if the files had been written one by one.
        if (failure) return;
        const YString relative = file.GetRequiredAttribute("path").ToText();
        const YString text = Format1("Extracting {0}", relative);
        reporter.SetText(text, false);
        if (reporter.window) reporter.window->SetText(text, 0, false);
        YString target;
        if (!YLargeResourceLibrary::ResolveInsideFolder(destination, relative, target)) ThrowPackEntryOutside(relative);
        const YString folder = ExtractFilePath(target);
        if (description) AppendEntry(*description, "file", relative);
        // A folder is looked at once: after its first file it exists, made here if not before.
        if (cleanedFolders.insert(ToHostPath(folder)).second) {
            if (description && !YFile::DirectoryExists(folder))
                AppendEntry(*description, "dir", ExtractFilePath(relative));
            YFile::CreatePath(folder);
            YFile::RemoveStaleReplacements(folder);
        }
        std::unique_ptr<YLargeResourceEntry> entry = library.OpenEntry(file);
        if (merge && YFile::Exists(target) && ExtractFileExtension(target).CompareNoCase(YString("presets")) == 0) {
            // The merge reads and rewrites the user's file: everything before it is in place first.
            window.Finish(take);
            if (failure) return;
            reporter.CheckProgressControl();
            YMemoryStream shipped;
            ReadWholeEntry(entry->GetStream(), buffer.data, relative,
                           [&](int64_t read) { shipped.Write(buffer.data, read); });
            shipped.Seek(0, YStream::kFromStart);
            YDateTime now;
            now.SetToLocalTime();
            YString log;
            MergePresetFile(nullptr, target, shipped, now, log);
            ++files;
            return;
        }
        window.Add(std::move(entry), target, relative, take);
    });
    window.Finish(take);
    if (failure) throw *failure;
    AddTotals(description, bytes, files);
}
