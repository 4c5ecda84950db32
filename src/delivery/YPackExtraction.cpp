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
#include "system/files/HostPath.h"
#include "system/files/YFile.h"
#include "system/files/YFileReplacement.h"
#include "system/module/YModule.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLItem.h"

#include <set>
#include <string>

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
    ForEachEntry(item, "file", [&](YXMLItem& file) {
        const YString relative = file.GetRequiredAttribute("path").ToText();
        const YString text = Format1("Extracting {0}", relative);
        reporter.SetText(text, false);
        if (reporter.window) reporter.window->SetText(text, 0, false);
        YString target;
        if (!YLargeResourceLibrary::ResolveInsideFolder(destination, relative, target)) ThrowPackEntryOutside(relative);
        const YString folder = ExtractFilePath(target);
        if (description) {
            AppendEntry(*description, "file", relative);
            if (!YFile::DirectoryExists(folder)) AppendEntry(*description, "dir", ExtractFilePath(relative));
        }
        YFile::CreatePath(folder);
        if (cleanedFolders.insert(ToHostPath(folder)).second) YFile::RemoveStaleReplacements(folder);
        std::unique_ptr<YLargeResourceEntry> entry = library.OpenEntry(file);
        YStream& packed = entry->GetStream();
        if (merge && YFile::Exists(target) && ExtractFileExtension(target).CompareNoCase(YString("presets")) == 0) {
            reporter.CheckProgressControl();
            YMemoryStream shipped;
            ReadWholeEntry(packed, buffer.data, relative, [&](int64_t read) { shipped.Write(buffer.data, read); });
            shipped.Seek(0, YStream::kFromStart);
            YDateTime now;
            now.SetToLocalTime();
            YString log;
            MergePresetFile(nullptr, target, shipped, now, log);
        } else {
            // Written beside the target and renamed over it whole: a kill leaves the old file.
            YFileReplacement output(target, false);
            bytes += ReadWholeEntry(packed, buffer.data, relative, [&](int64_t read) {
                output.Write(buffer.data, read);
                if (reporter.window) reporter.window->AddPosition(static_cast<double>(read), 0, false);
                if (reporter.bar) reporter.bar->AddPosition(static_cast<double>(read), false);
            });
            output.Commit();
        }
        ++files;
    });
    AddTotals(description, bytes, files);
}
