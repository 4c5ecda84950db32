/*
 * Installs or uninstalls one component from its XML tree, taking file contents from a resource
 * library. Execute makes two passes: the first sums files and bytes over the enabled destinations,
 * and the second walks the tree once for the main folder and once for each copy that applies. The
 * walk turns each "file" or "dir" node into an Item and recurses through folders; files end in
 * RemoveFileItem, CopyEntry or MergePresets. The byte and file counters, the copy buffer and the
 * prefetch are members shared by these steps, so one object handles one component at a time.
 */
#include "installer/YComponentInstaller.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/text/YMarkupEscape.h"
#include "core/format/YFormatter.h"
#include "core/format/YValueText.h"
#include "core/streams/YMemoryStream.h"
#include "core/text/YPathText.h"
#include "core/values/YVariant.h"
#include "installer/InstallerText.h"
#include "installer/YEntryPrefetch.h"
#include "installer/YEntryPrefetchTask.h"
#include "installer/YInstallerPaths.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YPathMacros.h"
#include "installer/YXMLTreeWalk.h"
#include "platform/VirtualMemory.h"
#include "resources/YLargeResourceLibrary.h"
#include "system/streams/YFileStream.h"
#include "system/module/YModule.h"
#include "system/threads/YSpinWait.h"
#include "system/files/HostPath.h"
#include "system/files/YFile.h"
#include "system/files/YFileReplacement.h"
#include "xml/YXMLDocument.h"

#include <algorithm>
#include <exception>
#include <vector>

// --- The real file operations ---

void YInstallerFileOps::CreatePath(const YString& path) { YFile::CreatePath(path); }
// These wrappers carry out the disk changes requested through m_fileOps. Checks of existence,
// times and sizes, and the sweep of unfinished replacements, call YFile directly and bypass them.
void YInstallerFileOps::Delete(const YString& path) { YFile::Delete(path); }
void YInstallerFileOps::DeleteTree(const YString& path) { YFile::DeleteTree(path); }
void YInstallerFileOps::RemoveDirectory(const YString& path) { YFile::RemoveDirectory(path); }
void YInstallerFileOps::Rename(const YString& oldPath, const YString& newPath) { YFile::Rename(oldPath, newPath); }
void YInstallerFileOps::Move(const YString& source, const YString& destination) { YFile::Move(source, destination); }
void YInstallerFileOps::CopyTree(const YString& source, const YString& destination) {
    YFile::CopyTree(source, destination);
}
std::unique_ptr<YFileReplacement> YInstallerFileOps::CreateFile(const YString& path) {
    // Renamed into place without a flush each: installations write thousands of files.
    return std::make_unique<YFileReplacement>(path, false);
}
// Passes just the write time, in the same position from which InstallFileItem reads it back when
// it decides whether a file is already installed.
void YInstallerFileOps::SetLastWriteTime(const YString& path, const YDateTime& time) {
    YFile::SetFileTimes(path, nullptr, &time, nullptr);
}
void YInstallerFileOps::Execute(const YString& program, const YStringArray& arguments, const YString& folder) {
    YFile::Execute(program, &arguments, folder, true);
}

namespace {

// Thrown when the user cancels in OpenTarget or MergePresets. Nothing on the way up through the
// folder recursion swallows it, so it ends Execute.
constexpr char kCancelled[] = "Installation has been cancelled";

// A missing attribute gives the fallback, and any non-zero integer counts as true.
// GetCachedAttribute takes no key, so it must directly follow the HasAttribute call that looked
// the key up.
bool Flag(YXMLItem& item, const char* name, bool fallback) {
    const YHashedString key(name);
    return item.HasAttribute(key) ? item.GetCachedAttribute().ToInt32() != 0 : fallback;
}

// A missing attribute yields the empty default passed here, so callers cannot tell it from an
// attribute that is present but empty.
YString Text(YXMLItem& item, const char* name) {
    YString out;
    item.GetAttributeText(out, YHashedString(name), YString());
    return out;
}

// For attributes the work cannot go on without, such as paths and operations; unlike Text it
// supplies no fallback.
YString RequiredText(YXMLItem& item, const char* name) {
    return item.GetRequiredAttribute(YHashedString(name)).ToText();
}

YString Decimal(int64_t value) { return YString::FromInteger(value); }

YString ByteText(int64_t bytes) {
    YString text;
    ByteSizeToText(text, bytes);
    return text;
}

// The extension is given without its dot and compared without regard to case, so "A.TTF" matches
// "ttf".
bool ExtensionIs(const YString& path, const char* extension) { return EqualsNoCase(ExtractFileExtension(path), YString::FromCString(extension)); }

// InstallFileItem treats an existing file of these types as absent, so a "rewritable" of 0 does
// not protect it and it is not deleted beforehand. The earlier check for an identical time and
// size still skips it.
bool IsAlwaysRewritten(const YString& name) {
    return ExtensionIs(name, "yActivePreset") || ExtensionIs(name, "yDevice") || ExtensionIs(name, "yAmp") ||
           ExtensionIs(name, "yCabinet");
}

// Instrument variants whose files carry the base instrument's name.
struct VariantName {
    // Compared with the component name plus its postfix, before any "MB" ending is cut off.
    const char* variant;
    const char* base;
};
constexpr VariantName kVariantNames[] = {{"SorrelWide", "Sorrel"}, {"BarrowPlus", "Barrow"}, {"TansyDuo", "Tansy"}};


} // namespace

// One "file" or "dir" node resolved for the current destination. mappedName is name after the
// extension mapping, and target is destination joined with mappedName. The struct is rebuilt for
// each destination, because the same node can map to another name in a copy.
struct YComponentInstaller::Item {
    YString name;
    YString mappedName;
    YString destination;
    YString target;
    YString op;
    bool enabled = true;
};

// The owner is kept as a plain pointer and used without a null check, so it must outlive this
// object. The copy buffer is allocated once here and reused for each entry that is read through a
// stream.
YComponentInstaller::YComponentInstaller(YKestrawinEngine* owner) : m_owner(owner) {
    m_copyBuffer.Resize(kCopyBufferSize);
}

// Defined here, where YEntryPrefetch is a complete type, because the unique_ptr m_prefetch needs
// that to delete it.
YComponentInstaller::~YComponentInstaller() = default;

void YComponentInstaller::Log(const YString& text) { m_owner->WriteLogLine(text); }

void YComponentInstaller::Progress(const YString& text) {
    m_owner->GetApplication().SetInstallProgress(text, m_progressShare);
}

// Runs the step until it succeeds, at most kRetryAttempts times, and pauses after each failure
// unless m_retryWait is 0. The last failure is dropped, so a caller must not assume success; after
// a failed CreatePath or Delete, the trouble shows when OpenTarget creates the file. Exceptions
// other than YException pass straight through.
template <class Step> void YComponentInstaller::RetrySilently(Step step) {
    for (int32_t attempt = 0; attempt < kRetryAttempts; ++attempt) {
        try {
            step();
            return;
        } catch (const YException&) {
            if (m_retryWait > 0) SleepMilliseconds(m_retryWait);
        }
    }
}

// Returns 1 for "Try again", 2 for "Ignore" and 3 for "Cancel", following the order of the
// buttons. OpenTarget and MergePresets depend on these numbers.
int32_t YComponentInstaller::AskRetry(const YString& target, const YString& message) {
    // The path and the error come from outside the question's markup: they are shown as they are.
    const YString question = YFormatter(m_owner->GetRetryQuestion())
                                 .AddText(EscapeMarkup(target))
                                 .AddText(EscapeMarkup(message))
                                 .GetResult();
    const int32_t answer = m_owner->GetApplication().ShowQuestionWithButtons(question, "Try again", "Ignore",
                                                                             "Cancel", 0, YString(), 3);
    // A box closed without an answer cancels: it must never count as a retry or a skip.
    return answer >= 1 && answer <= 3 ? answer : 3;
}

// --- The component ---

void YComponentInstaller::CountFileItems(YXMLItem& root, bool uninstall, int32_t& count, int64_t& size) {
    count = 0;
    size = 0;
    // The walk covers nested folders too, and root serves as both start and boundary. A root
    // without children is ruled out first, so the walk never starts on an empty tree.
    for (YXMLItem* item = root.GetFirstSubItem() ? NextInTree(&root, &root) : nullptr; item;
         item = NextInTree(item, &root)) {
        if (!EqualsNoCase(item->GetName(), "file")) continue;
        if (uninstall) {
            ++count;
            continue;
        }
        const YString op = RequiredText(*item, "op");
        Log(YFormatter("  file {0} op {1}").AddText(Text(*item, "name")).AddText(op).GetResult());
        if (EqualsNoCase(op, "leave")) continue;
        ++count;
        if (EqualsNoCase(op, "create") || EqualsNoCase(op, "update")) {
            const int64_t fileSize = item->GetRequiredAttribute("filesize").ToInt64();
            Log(Cat("  size ", Decimal(fileSize)));
            // Sizes come from the package: one that is negative, or a sum beyond 63 bits, is
            // the package's corruption.
            if (fileSize < 0 || __builtin_add_overflow(size, fileSize, &size)) YLargeResourceLibrary::ThrowCorrupt();
        }
    }
}

// Both tests and records: the first call for a component stores a 1 and returns false, and later
// calls return true as long as the record could be saved. The mark is written before any file is
// installed, so call this once per run and only when the installation is about to start.
bool YComponentInstaller::IsAlreadyRecorded(YXMLItem& root) {
    const YString path = YModule::GetDataPath_File_User("InstallerComponents.xml", false);
    YString key = Text(root, "name");
    // The name becomes an XML attribute name, which cannot hold spaces or most punctuation.
    // "Sorrel Wide 2" becomes "SorrelWide2", so names that differ only in such characters share
    // one record.
    key.KeepAlphanumeric();
    YXMLItem record("InstalledComponents");
    try {
        YFileStream file(path, YFileStream::kRead);
        record.LoadFromStream(file);
    } catch (const YException&) {
        // A missing or unreadable record counts as empty; the save below replaces it.
        record.Clear();
        record.SetName("InstalledComponents");
    }
    const YHashedString hashedKey(key);
    if (record.HasAttribute(hashedKey) && record.GetCachedAttribute().ToInt32() != 0) return true;
    YVariant one;
    one.SetInt8(1);
    record.SetAttribute(hashedKey, one);
    try {
        SaveXMLTextFile(record, path, false);
    } catch (const YException&) {
        // A record that cannot be kept must not stop the installation.
    }
    return false;
}

// Looks at the direct children of the root only, so an "execute" node inside a folder is not run.
// Execute calls this after the files of the main destination are in place, and not for copies.
void YComponentInstaller::RunPrograms(YXMLItem& root, const YString& folder) {
    for (YXMLItem* item = root.GetFirstSubItem(); item; item = item->GetNext()) {
        if (!EqualsNoCase(item->GetName(), "execute")) continue;
        YString relative = item->GetValue().ToText();
        // Separators are unified before the check, so that the check and the joined path see the
        // same folders.
        relative.ReplaceCharacter(u'\\', u'/');
        // Only a program that the component itself installed may run.
        if (!IsRelativePlainPath(relative))
            throw YException(
                YFormatter("Program \"{0}\" lies outside the installed component.").AddText(relative));
        const YString program = CombinePaths(folder, relative);
        YStringArray arguments;
        // Parameters are split at single spaces and empty pieces are kept: "a  b" with two spaces
        // gives "a", an empty argument and "b". No quoting is interpreted here, so an argument
        // cannot contain a space.
        Text(*item, "params").SplitKeepEmpty(u' ', arguments, YString());
        Log(Cat("Executing ", program));
        // The program starts with its own folder as the working folder, which may lie below the
        // component's folder.
        m_fileOps->Execute(program, arguments, ExtractFilePath(program));
    }
}

// The size of one destination may fit in 63 bits while the sum over several copies does not, so
// each addition is checked.
void YComponentInstaller::AddTotalBytes(int64_t size) {
    if (__builtin_add_overflow(m_totalBytes, size, &m_totalBytes)) YLargeResourceLibrary::ThrowCorrupt();
}

// The library may be null when uninstalling, since removal reads no contents. Installing "create"
// or "update" items needs it, because InstallFileItem and the methods below it use it without a
// check.
void YComponentInstaller::Execute(YXMLItem& root, YLargeResourceLibrary* library, bool uninstall) {
    // All state of the previous component is cleared first, so that one object can handle several
    // components in turn.
    m_library = library;
    m_cleanedFolders.clear();
    m_totalBytes = m_doneBytes = m_currentFileSize = m_currentFileDone = 0;
    m_totalFiles = m_doneFiles = 0;

    // The files are inflated ahead on the worker pool; the scope ends that work, whose tasks read
    // the library's mapping, on every way out.
    struct PrefetchScope {
        std::unique_ptr<YEntryPrefetch>& prefetch;
        ~PrefetchScope() { prefetch.reset(); }
    } prefetchScope{m_prefetch};
    m_prefetch.reset();
    // Prefetching is set up only for installing from a library flagged as compressed. Without it
    // m_prefetch stays null and CopyEntry opens the entries itself.
    if (library && !uninstall && (library->GetFlags() & YLargeResourceLibrary::kCompressFiles))
        m_prefetch = std::make_unique<YEntryPrefetch>(*library, root);

    int32_t count = 0;
    int64_t size = 0;
    CountFileItems(root, uninstall, count, size);
    Log(YFormatter("Checking file item {0} done, size {1} ({2}), files {3}")
            .AddText(Text(root, "name"))
            .AddInteger(size)
            .AddText(ByteText(size))
            .AddInteger(count)
            .GetResult());
    // The first pass visits the destinations before a file is written. A destination folder that
    // cannot be created therefore fails early, and the progress totals are known before the work
    // starts.
    if (Flag(root, "enabled", false)) {
        if (!uninstall) {
            const YString path = RequiredText(root, "currentpath");
            if (Flag(root, "createpath", true)) m_fileOps->CreatePath(path);
        }
        m_totalFiles += count;
        AddTotalBytes(size);
    }
    for (YXMLItem* copy = root.GetFirstSubItem(); copy; copy = copy->GetNext()) {
        if (!EqualsNoCase(copy->GetName(), "copy")) continue;
        Log(YFormatter("Checking copy {0}, path {1}").AddText(Text(*copy, "name")).AddText(Text(*copy, "path")).GetResult());
        if (!Flag(*copy, "enabled", false)) continue;
        if (!uninstall) {
            const YString path = RequiredText(*copy, "currentpath");
            if (Flag(*copy, "createpath", true)) m_fileOps->CreatePath(path);
        }
        Log("  copy enabled");
        // A copy installs the same file items again, so it adds the full count and size once more.
        // With 10 files of 5000 bytes in all, the main folder and two copies give 30 files and
        // 15000 bytes.
        m_totalFiles += count;
        AddTotalBytes(size);
    }
    Log(YFormatter("Current total size {0} ({1}), files {2}")
            .AddInteger(m_totalBytes)
            .AddText(ByteText(m_totalBytes))
            .AddInteger(m_totalFiles)
            .GetResult());

    Log("Performing installation");
    // A component marked with "uninstall" 0 stays installed. Up to here an uninstall has only
    // counted and logged.
    if (uninstall && !Flag(root, "uninstall", true)) return;
    YFileItemOptions options;
    // "allowall" switches detection off, so the file items are then handled whether or not a
    // component name matches.
    if (Flag(root, "detectitems", false) && !Flag(root, "allowall", false)) {
        options.detectItems = true;
        options.detectItemsPostfix = Text(root, "detectitemspostfix");
        options.noMBPostfix = Flag(root, "detectitemsnoMBpostfix", false);
    }
    // Uninstalling removes a destination folder only if the component was allowed to create it.
    // The root's setting also decides this for the copies.
    const bool removeFolders = Flag(root, "createpath", true);

    if (Flag(root, "enabled", false)) {
        // An already recorded component returns from the whole method, so its copies are skipped
        // as well.
        if (Flag(root, "onlyonce", false) && IsAlreadyRecorded(root)) return;
        const YString path = RequiredText(root, "currentpath");
        const YString rule(u"---------------------------------------------------------");
        Log(YString());
        Log(rule);
        Log(Cat("INITIATING INSTALL TO ", path));
        Log(rule);
        // The divisor is replaced by 1 when the total is below 2, which avoids dividing by zero
        // when there are no bytes to write, as in an uninstall. With 50 of 200 bytes done the
        // result is 25.
        Log(YFormatter("  Currently done {0} of {1} ({2} of {3}), {4}%")
                .AddInteger(m_doneBytes)
                .AddInteger(m_totalBytes)
                .AddText(ByteText(m_doneBytes))
                .AddText(ByteText(m_totalBytes))
                .AddInteger(m_doneBytes * 100 / (m_totalBytes >= 2 ? m_totalBytes : 1))
                .GetResult());
        Log(YFormatter("  Files done {0} of {1}").AddInteger(m_doneFiles).AddInteger(m_totalFiles).GetResult());
        if (options.detectItems) {
            Log(Cat("   Items enabled to : ", m_componentNames.Join(";")));
            Log(Cat("   Detect items postfix : ", options.detectItemsPostfix));
        }
        options.uninstall = uninstall;
        // A dot anywhere in the path turns flattening off, because the destination may itself be a
        // bundle folder whose inner layout has to survive. RunFolderItem applies the same test to
        // folder names.
        options.ignoreSubdirs = Flag(root, "ignoresubdirs", false) && path.Find(".") < 0;
        options.mergePresets = Flag(root, "mergepresets", true);
        ExecuteFileItems(path, root, true, options);
        if (!uninstall) {
            RunPrograms(root, path);
        } else if (removeFolders) {
            Log(Cat("Deleting directory ", path));
            try {
                m_fileOps->RemoveDirectory(path);
            } catch (const YException&) {
                // A folder that still holds files stays.
            }
        }
    }

    // Each copy walks the root's file items again with its own path. The detection settings carry
    // over from above, while the other options are set anew for each copy.
    for (YXMLItem* copy = root.GetFirstSubItem(); copy; copy = copy->GetNext()) {
        if (!EqualsNoCase(copy->GetName(), "copy")) continue;
        if (!Flag(*copy, "enabled", false) || !Flag(*copy, "windows", true)) continue;
        const YString path = RequiredText(*copy, "currentpath");
        options.uninstall = uninstall;
        options.ignoreSubdirs = Flag(*copy, "ignoresubdirs", false) && path.Find(".") < 0;
        options.mergePresets = Flag(*copy, "mergepresets", true);
        // The lists are emptied so that one copy's extension mapping does not carry over into the
        // next. They are filled in pairs, and the same index in both belongs together.
        options.sourceExtensions = YStringArray();
        options.targetExtensions = YStringArray();
        for (YXMLItem* extension = copy->GetFirstSubItem(); extension; extension = extension->GetNext()) {
            if (!EqualsNoCase(extension->GetName(), "extension")) continue;
            options.sourceExtensions.Add(RequiredText(*extension, "src"));
            options.targetExtensions.Add(RequiredText(*extension, "dst"));
        }
        ExecuteFileItems(path, root, true, options);
        if (uninstall && removeFolders) {
            try {
                m_fileOps->RemoveDirectory(path);
            } catch (const YException&) {
            }
        }
    }
}

// --- The file items ---

bool YComponentInstaller::IsEnabled(const YString& target, const YFileItemOptions& options) const {
    if (!options.detectItems) return true;
    for (const YString& name : m_componentNames) {
        const YString original = Cat(name, options.detectItemsPostfix);
        YString search = original;
        if (options.noMBPostfix) {
            // With the name "Barrow" and the postfix "MB", the text "BarrowMB" is cut to "Barrow".
            // The test for "MB" respects case.
            const int32_t length = search.GetLength();
            if (length >= 2 && search.GetAt(length - 2) == u'M' && search.GetAt(length - 1) == u'B')
                search = search.Mid(0, length - 2);
            // The table is checked against the uncut text and overrides the cut. A component
            // "BarrowPlus" without a postfix thus looks for "Barrow", the name its files carry.
            for (const VariantName& variant : kVariantNames)
                if (EqualsNoCase(original, YString::FromCString(variant.variant))) search = YString::FromCString(variant.base);
        }
        if (target.Find(search) >= 0) return true;
    }
    return false;
}

void YComponentInstaller::ExecuteFileItems(YString destination, YXMLItem& parent, bool rewritable,
                                           YFileItemOptions& options) {
    ExecuteFileItemsAt(std::move(destination), parent, rewritable, options, 0);
}

void YComponentInstaller::ExecuteFileItemsAt(YString destination, YXMLItem& parent, bool rewritable,
                                             YFileItemOptions& options, int32_t depth) {
    // The tree comes from the package and each folder level is one more recursion, so the limit
    // keeps a deep tree from exhausting the stack. The root's own items are at depth 0.
    if (depth > kMaxFolderDepth) throw YException("Package folder tree is nested too deeply.");
    // A "rewritable" of 0 applies to the whole subtree: once false it is passed down and cannot be
    // turned on again by a deeper folder.
    const bool effective = rewritable && Flag(parent, "rewritable", true);
    // Uninstalling leaves out whole subtrees that are marked to stay or are not rewritable.
    if (options.uninstall && (!Flag(parent, "uninstall", true) || !effective)) return;
    const YString userData = YModule::GetSpecialFolder(YModule::kUserData);
    for (YXMLItem* node = parent.GetFirstSubItem(); node; node = node->GetNext()) {
        const bool isFile = EqualsNoCase(node->GetName(), "file");
        if (!isFile && !EqualsNoCase(node->GetName(), "dir")) continue;
        Item item;
        item.name = RequiredText(*node, "name");
        // An unnamed item takes its name from the parent's "path" attribute: a path ending in
        // "b/Tansy.dll" gives "Tansy.dll".
        if (item.name.IsEmpty()) item.name = ExtractFileName(RequiredText(parent, "path"));
        // Names come from the package: each must be one plain name inside the destination folder.
        CheckPlainName(item.name);
        item.mappedName = item.name;
        const YString extension = ExtractFileExtension(item.name);
        if (item.name.Find(".") >= 0) {
            for (int32_t i = 0; i < options.sourceExtensions.GetCount(); ++i) {
                // The first matching source extension decides, and one without a partner keeps the
                // name. With "dll" paired to "vst3", "Tansy.dll" becomes "Tansy.vst3".
                if (!EqualsNoCase(extension, options.sourceExtensions[i])) continue;
                if (i < options.targetExtensions.GetCount())
                    item.mappedName = ReplaceFileExtension(item.name, options.targetExtensions[i]);
                break;
            }
            // Checked a second time, because the new extension also comes from the package and
            // could bring in a separator.
            CheckPlainName(item.mappedName);
        }
        item.destination = destination;
        item.target = CombinePaths(destination, item.mappedName);
        item.enabled = IsEnabled(item.target, options);
        // Runs before the item is handled, so that a preset file moved in from the parent folder
        // already exists when InstallFileItem decides between merging and writing.
        if (EqualsNoCase(destination, userData)) MoveIntoUserData();
        item.op = RequiredText(*node, "op");
        m_currentFileSize = 0;
        m_currentFileDone = 0;
        if (!isFile) {
            RunFolderItem(item, *node, effective, options, depth);
            continue;
        }
        Log(Cat("FILE \"", item.target, "\" operation ", item.op));
        // Uninstalling removes files whatever their operation says. When installing, an operation
        // other than "delete", "create" or "update", such as "leave", does nothing here.
        if (options.uninstall || EqualsNoCase(item.op, "delete"))
            RemoveFileItem(item, effective, options.uninstall);
        else if (EqualsNoCase(item.op, "create") || EqualsNoCase(item.op, "update"))
            InstallFileItem(item, *node, effective, options);
    }
}

// The options object is shared with the sibling items of the same walk, so any change to
// ignoreSubdirs must be undone before leaving, by return or by exception.
void YComponentInstaller::RunFolderItem(Item& item, YXMLItem& node, bool rewritable, YFileItemOptions& options,
                                        int32_t depth) {
    Log(Cat("DIRECTORY \"", item.target, "\" operation ", item.op));
    const bool saved = options.ignoreSubdirs;
    if (saved) {
        Log("    IgnoreSubDirs active");
        // While flattening, a folder name without a dot is dropped and its contents go into the
        // current destination: "Extra/Tansy.dll" lands directly in it as "Tansy.dll". A name with
        // a dot is kept as a folder, and flattening is off inside it.
        if (item.mappedName.Find(".") < 0) {
            ExecuteFileItemsAt(item.destination, node, rewritable, options, depth + 1);
            return;
        }
        options.ignoreSubdirs = false;
    }
    if (!options.uninstall && EqualsNoCase(item.op, "create")) {
        Log(Cat("    Creating directory ", item.target));
        // A disabled folder is not created, but its contents are still visited, because a
        // component name may match further down the path. InstallFileItem creates the folder for
        // such a file itself.
        if (item.enabled)
            RetrySilently([&] { m_fileOps->CreatePath(item.target); });
        else
            Log("    Omitting because disabled");
    }
    Log(Cat("    processing subobjects of ", item.target));
    try {
        ExecuteFileItemsAt(item.target, node, rewritable, options, depth + 1);
    } catch (...) {
        options.ignoreSubdirs = saved;
        throw;
    }
    // The folder goes after its contents, since RemoveDirectory is expected to leave a folder that
    // still holds something.
    if (options.uninstall || EqualsNoCase(item.op, "delete")) {
        if (options.uninstall) {
            if (m_owner->IsSilent())
                Log(YFormatter("deleting directory {0} ({1} of {2})")
                        .AddText(item.target)
                        .AddInteger(m_doneFiles)
                        .AddInteger(m_totalFiles)
                        .GetResult());
            else
                Progress(Cat("Uninstalling ", item.target));
        }
        Log(Cat("    Deleting directory ", item.target));
        try {
            if (YFile::Exists(item.target)) m_fileOps->RemoveDirectory(item.target);
        } catch (const YException&) {
            // A folder that still holds files stays.
        }
    }
    options.ignoreSubdirs = saved;
}

// Counts the file as done on each path that returns normally, including disabled, missing,
// protected and undeletable ones, so that the file count still reaches its total.
void YComponentInstaller::RemoveFileItem(Item& item, bool rewritable, bool uninstall) {
    Log(Cat("    Trying to delete ", item.target));
    if (!item.enabled) {
        Log("    Omitting because disabled");
        ++m_doneFiles;
        return;
    }
    if (uninstall) {
        if (!m_owner->IsSilent()) Progress(Cat("Uninstalling ", item.target));
    } else {
        Log(YFormatter("deleting file {0} ({1} of {2})")
                .AddText(item.target)
                .AddInteger(m_doneFiles)
                .AddInteger(m_totalFiles)
                .GetResult());
    }
    if (rewritable && YFile::Exists(item.target)) {
        Log(Cat("    Deleting file ", item.target));
        try {
            // An AAX plug-in is a folder, so its whole tree is removed. Otherwise a name
            // containing "presets" in any case is kept, because such files can hold the user's own
            // presets.
            if (ExtensionIs(item.target, "aaxplugin"))
                m_fileOps->DeleteTree(item.target);
            else if (FindAsciiNoCase(item.mappedName, "presets", 0) >= 0)
                Log("    Not deleting the file, since it is a presets file");
            else
                m_fileOps->Delete(item.target);
        } catch (const YException&) {
            // A file that cannot be removed stays; the removal goes on.
        }
    }
    ++m_doneFiles;
}

// Decides between skipping, merging and replacing. Order matters: the real target path is settled
// first, then the time check can end early, and only then are folders created or old files
// deleted.
void YComponentInstaller::InstallFileItem(Item& item, YXMLItem& node, bool rewritable,
                                          const YFileItemOptions& options) {
    const bool silent = m_owner->IsSilent();
    if (!item.enabled) {
        Log(Cat("    Omitting file ", item.target, " because disabled"));
        // A disabled file still counts with its full size, because the totals of the first pass
        // include it; without this the progress would stay short.
        m_doneBytes += m_library->OpenEntry(node)->GetStream().GetSize();
        ++m_doneFiles;
        return;
    }
    YDateTime time;
    if (node.HasAttribute("time"))
        time = YDateTime(node.GetCachedAttribute().ToText());
    else
        Log(Cat("    File ", item.target, " does NOT include time!"));

    YString target = item.target;
    // "Tansy.aaxplugin" becomes "Tansy.aaxplugin/Contents/x64/Tansy.aaxplugin", or Win32 in place
    // of x64 if the path contains "(x86)". From here on target is the inner binary, while
    // item.target stays the bundle.
    if (ExtensionIs(target, "aaxplugin")) {
        // An AAX plug-in is a bundle folder holding the binary under Contents/<platform>.
        const YString platform = FindAsciiNoCase(target, "(x86)", 0) >= 0 ? YString("Win32") : YString("x64");
        target = CombinePaths(CombinePaths(CombinePaths(target, "Contents"), platform), ExtractFileName(item.target));
    }
    RemoveStaleReplacements(ExtractFilePath(target));
    const bool exists = YFile::Exists(target);
    const bool presetFile = ExtensionIs(item.mappedName, "presets");
    // Preset files skip this check, since the user's changes to them do not depend on the shipped
    // time; they go on to merging or rewriting.
    if (exists && !presetFile) {
        YDateTime written;
        YFile::GetFileTimes(target, nullptr, &written, nullptr);
        // Both times are compared in whole seconds, as the stored precision can differ:
        // 12:00:05.250 on disk equals 12:00:05 in the package.
        written.time.microseconds = 0;
        YDateTime wanted = time;
        wanted.time.microseconds = 0;
        if (written.Compare(wanted) == 0) {
            // Without a "filesize" the expected size is 0, so an equal time alone skips only an
            // empty file; others are installed again.
            const int64_t expected = node.HasAttribute("filesize") ? node.GetCachedAttribute().ToInt64() : 0;
            const int64_t actual = YFile::GetFileSize(target);
            YString timeText;
            time.ToText(timeText);
            Log(Cat("    File ", target, " has identical timestamp (", timeText, "). Ignoring."));
            if (expected == actual) {
                ++m_doneFiles;
                m_doneBytes += expected;
                if (!silent) Progress(Cat("Installing ", target));
                return;
            }
            Log(Cat("        Note: file size is not matching, installed ", Decimal(expected), ", current ",
                    Decimal(actual), ". Proceeding with installation."));
        }
    }
    if (!exists || presetFile) {
        const YString folder = ExtractFilePath(target);
        Log(Cat("    Creating directory ", folder));
        RetrySilently([&] { m_fileOps->CreatePath(folder); });
    }
    // False also for an existing file of an always rewritten type, which then takes the same way
    // as a new file.
    const bool countsExisting = exists && !IsAlwaysRewritten(item.mappedName);
    // A ".presets" file is merged even if it does not exist yet. A name containing "presets.xml"
    // is merged only into an existing file; a new one is written like an ordinary file.
    const bool merge = options.mergePresets &&
                       (presetFile || (countsExisting && FindAsciiNoCase(item.mappedName, "presets.xml", 0) >= 0));
    Log(YFormatter("    File exists={0} rewritable={1} mergepresets={2}")
            .AddInteger(countsExisting ? 1 : 0)
            .AddInteger(rewritable ? 1 : 0)
            .AddInteger(merge ? 1 : 0)
            .GetResult());
    if (merge) {
        MergePresets(item, node, time, target);
        return;
    }
    if (countsExisting && !rewritable) return;
    if (countsExisting) {
        Log(Cat("    Pre-deleting file ", target));
        RetrySilently([&] { m_fileOps->Delete(target); });
    }
    Log(Cat("    Rewriting file ", target));
    std::unique_ptr<YFileReplacement> file = OpenTarget(target, countsExisting);
    // Null means that the user chose to ignore the failure or that a font was in use. No contents
    // are written, and the time must not be set.
    if (!file) {
        Log("ERROR: File not open!");
        return;
    }
    CopyEntry(node, file, target);
    // The time is set after CopyEntry has committed, because only then does the new file stand at
    // the target. The next run relies on this time to recognise the file and skip it.
    m_fileOps->SetLastWriteTime(target, time);
}

// Repeats until the file is open, the user gives up on it or the user cancels. Returning null
// skips this one file, while cancelling throws and ends the installation.
std::unique_ptr<YFileReplacement> YComponentInstaller::OpenTarget(const YString& target, bool existed) {
    for (;;) {
        try {
            std::unique_ptr<YFileReplacement> file = m_fileOps->CreateFile(target);
            Log("    File successfully created");
            return file;
        } catch (const YException& e) {
            // A font in use by the system stays as it is, without asking.
            if (existed && ExtensionIs(target, "ttf")) return nullptr;
            const int32_t answer = AskRetry(target, e.GetMessage());
            if (answer == 1) continue;
            if (answer == 2) {
                Log("    File could NOT been created. Ignoring.");
                return nullptr;
            }
            Log("    File could NOT been created. Terminating.");
            throw YException(kCancelled);
        }
    }
}

// Writes one entry from the first source that applies: bytes inflated ahead, bytes stored
// uncompressed in the library, or the entry's stream. The file is passed by reference so that this
// method can close it before it returns or throws.
void YComponentInstaller::CopyEntry(YXMLItem& node, std::unique_ptr<YFileReplacement>& file, const YString& target) {
    std::unique_ptr<YEntryPrefetchTask> ready = m_prefetch ? m_prefetch->Take(node) : nullptr;
    // Opened only if no prefetched result is at hand, so exactly one of ready and entry is set
    // from here on.
    std::unique_ptr<YLargeResourceEntry> entry = ready ? nullptr : m_library->OpenEntry(node);
    try {
        m_currentFileSize = ready ? ready->GetSize() : entry->GetStream().GetSize();
        m_currentFileDone = 0;
        Log(Cat("    Writing file ", Decimal(m_currentFileSize)));
        const bool silent = m_owner->IsSilent();
        const YString progress = Cat("Installing ", target);
        // Bytes inflated ahead, or kept without compression in the mapped library, go out as
        // they lie: without a progress display to feed, in one write.
        const auto writeBytes = [&](const uint8_t* bytes, int64_t size) {
            // With a display, the bytes go out in pieces of kCopyBufferSize so that progress
            // moves. A file of two and a half buffers takes three writes and four progress calls,
            // the last one showing the final state. An empty file writes nothing but is still
            // committed.
            const int64_t piece = silent ? std::max<int64_t>(size, 1) : kCopyBufferSize;
            for (int64_t done = 0;;) {
                if (!silent) Progress(progress);
                const int64_t count = std::min(piece, size - done);
                if (count <= 0) break;
                file->Write(bytes + done, count);
                done += count;
                m_doneBytes += count;
                m_currentFileDone += count;
            }
        };
        if (ready) {
            const std::vector<uint8_t>& bytes = ready->GetBytes();
            writeBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
        } else if (const uint8_t* stored = entry->GetStoredBytes()) {
            // Asks for the mapped pages up front, so that the following write does not have to
            // fault them in one by one.
            platform::PrefaultForReading(stored, static_cast<std::size_t>(entry->GetStream().GetSize()));
            writeBytes(stored, entry->GetStream().GetSize());
        } else {
            YStream& source = entry->GetStream();
            for (;;) {
                if (!silent) Progress(progress);
                // Streams into the shared member buffer, so nothing called inside this loop may
                // use m_copyBuffer.
                const int64_t read = source.Read(m_copyBuffer.GetData(), kCopyBufferSize);
                if (read <= 0) break;
                file->Write(m_copyBuffer.GetData(), read);
                m_doneBytes += read;
                m_currentFileDone += read;
            }
        }
        ++m_doneFiles;
        Log("    Success, closing the file");
        // Only a complete file takes the target's place; a kill before this leaves the old one.
        file->Commit();
        file.reset();
    } catch (const YException& e) {
        Log(Cat("ERROR: ", e.GetMessage()));
        // Closes the uncommitted replacement before the exception leaves, so the target is not
        // replaced by a partial file.
        file.reset();
        throw;
    }
}

// Hands the shipped presets to the application, which merges them into the target. Success or
// "Ignore" ends the loop, and "Cancel" throws. Only a successful merge is added to the done
// counters.
void YComponentInstaller::MergePresets(Item& item, YXMLItem& node, const YDateTime& time, const YString& target) {
    for (;;) {
        // Read afresh on each attempt, because a failed merge may have consumed part of the
        // stream. The inner block closes the library entry before the merge starts.
        YMemoryStream shipped;
        int64_t size = 0;
        {
            std::unique_ptr<YLargeResourceEntry> entry = m_library->OpenEntry(node);
            YStream& source = entry->GetStream();
            for (int64_t read; (read = source.Read(m_copyBuffer.GetData(), kCopyBufferSize)) > 0;) {
                shipped.Write(m_copyBuffer.GetData(), read);
                size += read;
            }
        }
        // Writing left the position at the end; without this the merge would start reading there
        // and find nothing.
        shipped.Seek(0, YSeekOrigin::FromStart);
        try {
            YString report;
            m_owner->GetApplication().MergePresetFile(target, shipped, time, report);
            if (!report.IsEmpty()) {
                // Indents the further lines of the report to match the log's layout.
                report.Replace("\n", "\n    ", true);
                Log(Cat("    ", report));
            }
            ++m_doneFiles;
            m_doneBytes += size;
            if (!m_owner->IsSilent()) Progress(Cat("Installing ", item.target));
            return;
        } catch (const YException& e) {
            Log(Cat("ERROR: ", e.GetMessage()));
            const int32_t answer = AskRetry(target, e.GetMessage());
            if (answer == 1) continue;
            if (answer == 2) {
                Log("    File could NOT been created. Ignoring.");
                return;
            }
            Log("    File could NOT been created. Terminating.");
            throw YException(kCancelled);
        }
    }
}

void YComponentInstaller::RemoveStaleReplacements(const YString& folder) {
    // Each folder is swept once per component, not once per file, and before this object opens its
    // own replacement there. The set is cleared at the start of Execute.
    if (!m_cleanedFolders.insert(ToHostPath(folder)).second) return;
    const int32_t removed = YFile::RemoveStaleReplacements(folder);
    if (removed > 0)
        Log(YFormatter("    Removed {0} unfinished file(s) of an earlier run in {1}").AddInteger(removed).AddText(folder).GetResult());
}

// Brings preset files and two known folders from the parent of the user data folder into it. It
// may run for many items; what has moved is no longer found in the parent, so repeated calls have
// little left to do.
void YComponentInstaller::MoveIntoUserData() {
    const YString userData = YModule::GetSpecialFolder(YModule::kUserData);
    const YString parent = ExtractFilePath(userData);
    YStringArray names;
    YFile::GetFileList(false, true, parent, parent, false, names, nullptr, nullptr);
    for (const YString& name : names) {
        // Caught per file, so that one file that cannot be moved does not hold back the others.
        try {
            // The search for the preset ending starts behind the leading Y, so "Ypresets.xml"
            // qualifies and "presets.xml" does not. "StepSequencepresets.xml" is the exception
            // without the letter and gains it on the way, becoming "YStepSequencepresets.xml".
            const bool prefixed = name.GetLength() > 0 && (name.GetAt(0) == u'Y' || name.GetAt(0) == u'y');
            if (prefixed && (FindAsciiNoCase(name, "presets.xml", 1) >= 0 || FindAsciiNoCase(name, "presets.active", 1) >= 0))
                m_fileOps->Move(CombinePaths(parent, name), CombinePaths(userData, name));
            else if (EqualsNoCase(name, "StepSequencepresets.xml"))
                m_fileOps->Move(CombinePaths(parent, name), CombinePaths(userData, Cat("Y", name)));
        } catch (const YException&) {
            // Tried again at the next item or the next run.
        } catch (...) {
            ReportUnexpectedException("Move preset files");
        }
    }
    for (const char* name : {"YTexturedStyles", "Tovarine IR"}) {
        const YString folder = YString::FromCString(name);
        const YString source = CombinePaths(parent, folder);
        if (!YFile::Exists(source)) continue;
        try {
            m_fileOps->CopyTree(source, CombinePaths(userData, folder));
            // Reached only when the copy has returned without an exception, so a failed copy
            // leaves the source in place for a later attempt.
            m_fileOps->DeleteTree(source);
        } catch (const YException&) {
        } catch (...) {
            ReportUnexpectedException("Move standard folder");
        }
    }
}
