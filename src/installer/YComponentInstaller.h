#pragma once

#include "core/text/YString.h"
#include "core/text/YStringArray.h"
#include "core/streams/YStream.h"
#include "core/values/YBuffer.h"
#include "core/values/YDateTime.h"
#include "installer/Forward.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

class YXMLItem;
class YLargeResourceLibrary;
class YFileReplacement;
class YEntryPrefetch;

// The options of one file-item run, built from the component's attributes.
struct YFileItemOptions {
    bool uninstall = false;
    bool ignoreSubdirs = false;
    bool detectItems = false;
    bool mergePresets = true;
    YStringArray sourceExtensions;
    YStringArray targetExtensions;
    YString detectItemsPostfix;
    bool noMBPostfix = false;
};

// The file operations of an installation. Tests replace it to make a step fail (they run as
// root, where permissions never refuse).
class YInstallerFileOps {
public:
    virtual ~YInstallerFileOps() = default;
    virtual void CreatePath(const YString& path);
    virtual void Delete(const YString& path);
    virtual void DeleteTree(const YString& path);
    virtual void RemoveDirectory(const YString& path);
    virtual void Rename(const YString& oldPath, const YString& newPath);
    virtual void Move(const YString& source, const YString& destination);
    virtual void CopyTree(const YString& source, const YString& destination);
    // A new, empty file that takes the place of any old one at the path only when committed.
    virtual std::unique_ptr<YFileReplacement> CreateFile(const YString& path);
    virtual void SetLastWriteTime(const YString& path, const YDateTime& time);
    virtual void Execute(const YString& program, const YStringArray& arguments, const YString& folder);
};

// The application's one installer of package components: runs a package's components document
// (its own component and each enabled copy) against the opened package library. Used on the
// worker thread only.
class YComponentInstaller {
public:
    // Attempts and wait of the silent retries of folder creation and pre-deletion.
    static constexpr int32_t kRetryAttempts = 10;
    static constexpr uint32_t kRetryWaitMilliseconds = 100;
    // Folder items nest no deeper than this: a hostile package must not exhaust the stack.
    static constexpr int32_t kMaxFolderDepth = 256;
    static constexpr int64_t kCopyBufferSize = 1 << 20;

    explicit YComponentInstaller(YKestrawinEngine* owner);
    ~YComponentInstaller();

    void Execute(YXMLItem& root, YLargeResourceLibrary* library, bool uninstall);
    void ExecuteFileItems(YString destination, YXMLItem& parent, bool rewritable, YFileItemOptions& options);

    YStringArray& GetComponentNames() { return m_componentNames; }
    void SetComponentNames(const YStringArray& names) { m_componentNames = names; }
    float GetProgressShare() const { return m_progressShare; }
    void SetProgressShare(float share) { m_progressShare = share; }
    // Null restores the real file operations. Not owned.
    void SetFileOps(YInstallerFileOps* ops) { m_fileOps = ops ? ops : &m_defaultFileOps; }
    void SetRetryWait(uint32_t milliseconds) { m_retryWait = milliseconds; }

    int64_t GetTotalBytes() const { return m_totalBytes; }
    int64_t GetDoneBytes() const { return m_doneBytes; }
    int32_t GetTotalFiles() const { return m_totalFiles; }
    int32_t GetDoneFiles() const { return m_doneFiles; }

private:
    struct Item;

    void Log(const YString& text);
    void Progress(const YString& text);
    bool IsEnabled(const YString& target, const YFileItemOptions& options) const;
    void CountFileItems(YXMLItem& root, bool uninstall, int32_t& count, int64_t& size);
    bool IsAlreadyRecorded(YXMLItem& root);
    void AddTotalBytes(int64_t size);
    void RunPrograms(YXMLItem& root, const YString& folder);
    void ExecuteFileItemsAt(YString destination, YXMLItem& parent, bool rewritable, YFileItemOptions& options,
                            int32_t depth);
    void RunFolderItem(Item& item, YXMLItem& node, bool rewritable, YFileItemOptions& options, int32_t depth);
    void RemoveFileItem(Item& item, bool rewritable, bool uninstall);
    void InstallFileItem(Item& item, YXMLItem& node, bool rewritable, const YFileItemOptions& options);
    void MergePresets(Item& item, YXMLItem& node, const YDateTime& time, const YString& target);
    std::unique_ptr<YFileReplacement> OpenTarget(const YString& target, bool existed);
    void CopyEntry(YXMLItem& node, std::unique_ptr<YFileReplacement>& file, const YString& target);
    void MoveIntoUserData();
    // Once per folder and run: what a killed earlier run left beside the files it was replacing.
    void RemoveStaleReplacements(const YString& folder);
    template <class Step> void RetrySilently(Step step);
    // 1 try again, 2 ignore, 3 cancel.
    int32_t AskRetry(const YString& target, const YString& message);

    YKestrawinEngine* m_owner;
    YLargeResourceLibrary* m_library = nullptr;
    YBuffer m_copyBuffer;
    // While Execute runs over a compressed library.
    std::unique_ptr<YEntryPrefetch> m_prefetch;
    int64_t m_totalBytes = 0;
    int64_t m_doneBytes = 0;
    int64_t m_currentFileSize = 0;
    int64_t m_currentFileDone = 0;
    int32_t m_totalFiles = 0;
    int32_t m_doneFiles = 0;
    float m_progressShare = 0;
    YStringArray m_componentNames;
    std::set<std::string> m_cleanedFolders;
    YInstallerFileOps m_defaultFileOps;
    YInstallerFileOps* m_fileOps = &m_defaultFileOps;
    uint32_t m_retryWait = kRetryWaitMilliseconds;
};
