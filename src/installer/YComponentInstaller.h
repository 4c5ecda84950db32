#pragma once

#include "core/text/YString.h"
#include "core/text/YStringArray.h"
#include "core/values/YBuffer.h"
#include "installer/Forward.h"

#include <cstdint>
#include <vector>

class YXMLItem;
class YLargeResourceLibrary;

// The options of one file-item run, built from the component's attributes.
struct YFileItemOptions {
    bool uninstall = false;
    bool ignoreSubdirs = false;
    bool detectItems = false;
    bool mergePresets = false;
    YStringArray sourceExtensions;
    YStringArray targetExtensions;
    YString detectItemsPostfix;
    bool noMBPostfix = false;
};

// The file operations of an installation, replaceable so that tests can make a rename or a delete
// fail (tests run as root, where permissions never refuse).
class YInstallerFileOps {
public:
    virtual ~YInstallerFileOps() = default;
    virtual void Rename(const YString& oldPath, const YString& newPath);
    virtual void Delete(const YString& path);
    virtual void RemoveDirectory(const YString& path);
};

// The application's one installer of package components: runs a package's components document
// (its own component and each enabled copy) against the opened package library. Used on the
// worker thread only.
class YComponentInstaller {
public:
    explicit YComponentInstaller(YKestrawinEngine* owner);
    ~YComponentInstaller();

    void Execute(YXMLItem& root, YLargeResourceLibrary* library, bool uninstall);

    YStringArray& GetComponentNames() { return m_componentNames; }
    void SetProgressShare(float share) { m_progressShare = share; }
    void SetFileOps(YInstallerFileOps* ops) { m_fileOps = ops ? ops : &m_defaultFileOps; }

private:
    YKestrawinEngine* m_owner;
    YLargeResourceLibrary* m_library = nullptr;
    YBuffer m_copyBuffer;
    int64_t m_totalBytes = 0;
    int64_t m_doneBytes = 0;
    int32_t m_totalFiles = 0;
    int32_t m_doneFiles = 0;
    float m_progressShare = 0;
    YStringArray m_componentNames;
    YInstallerFileOps m_defaultFileOps;
    YInstallerFileOps* m_fileOps = &m_defaultFileOps;
};
