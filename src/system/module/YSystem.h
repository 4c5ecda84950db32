#pragma once

#include "core/YLockGuard.h"
#include "core/codecs/YCodec.h"
#include "core/containers/YHashMap.h"
#include "core/containers/YPointerArray.h"
#include "core/streams/YMemoryStream.h"
#include "system/threads/YThreadPool.h"

#include <memory>
#include <vector>

#include <cstdint>

// A block of data that the program carries in its own image.
struct YBuiltInBlock {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// A (name, text) pair of the program's built-in named texts; a list of them ends with a null name.
struct YBuiltInNamedText {
    const char* name;
    const char* text;
};

// An object that a subsystem above this one keeps in the system object (font faces, the GUI type
// registry, drawing objects); the system only deletes it at shutdown.
class YSystemObject {
public:
    virtual ~YSystemObject() = default;
};

// The one process-wide object of the framework (GetSystem, YFrameworkGlobals.h). It exists before
// the entry function runs and lives until the process ends; it holds the services that belong to
// no module: the shared locks, the worker pools, the built-in text codecs, the views of the
// program's built-in data and the named texts.
class YSystem {
public:
    YSystem() = default;
    YSystem(const YSystem&) = delete;
    YSystem& operator=(const YSystem&) = delete;
    // Shuts the system down if it is still started.
    ~YSystem();

    // Switches the system on; only the first call after construction or a shutdown does anything.
    // The built-in blocks that are set become borrowed views (never copied, never freed), the
    // built-in named texts are registered, the pools get their priority levels (4, 5 and 4) and
    // the global event lock comes into use.
    void Start();
    // Switches the system off: the event lock is no longer taken, pools with workers are
    // stopped and their waiting tasks unlinked (left idle for their creators), the objects kept for other subsystems are deleted, the built-in views forgotten
    // and the named texts emptied. The shutdown steps that other layers registered run first.
    void Shutdown() noexcept;
    bool IsStarted() const { return m_started; }

    // The codecs that YCodec::FindByName returns for the empty name, "utf8" and "utf16".
    const YASCIICodec& GetDefaultCodec() const { return m_defaultCodec; }
    const YUTF8Codec& GetUTF8Codec() const { return m_utf8Codec; }
    const YUTF16Codec& GetUTF16Codec() const { return m_utf16Codec; }

    // The built-in resource library's bytes while the system is started; empty otherwise.
    YMemoryStream& GetBuiltInResourceStream() { return m_builtInResources; }
    // The second built-in block while the system is started; empty otherwise.
    YMemoryStream& GetSecondBuiltInStream() { return m_secondBlock; }

    // Where the program's built-in data lies, set by a static initialiser of the program before
    // the system starts; both are empty unless set.
    static void SetBuiltInResourceBlock(const void* data, uint32_t size);
    static YBuiltInBlock GetBuiltInResourceBlock();
    static void SetSecondBuiltInBlock(const void* data, uint32_t size);
    static YBuiltInBlock GetSecondBuiltInBlock();
    // The program's built-in named texts (a list ending with a null name); none unless set.
    static void SetBuiltInNamedTexts(const YBuiltInNamedText* list);

    // The named texts of help and documentation.
    YStringTextMap& GetNamedTexts() { return m_namedTexts; }
    // The named text with every "{{{name}}}" reference expanded (an unknown name expands to
    // nothing); empty when the name is unknown. A chain of references deeper than
    // kNamedTextDepth, or more than kNamedTextExpansions references in all (a text that refers to
    // itself, directly or through others),
    // expands to nothing where a limit is reached.
    YString GetNamedText(const YString& name) const;
    static constexpr int32_t kNamedTextDepth = 32;
    static constexpr int32_t kNamedTextExpansions = 4096;

    // The shared locks.
    YCriticalSection& GetModuleRegistryLock() { return m_moduleRegistryLock; }
    YCriticalSection& GetFontFaceLock() { return m_fontFaceLock; }
    YCriticalSection& GetGUILock() { return m_guiLock; }
    YCriticalSection& GetGUIModuleLock() { return m_guiModuleLock; }
    YCriticalSection& GetDrawingBufferLock() { return m_drawingBufferLock; }

    // The general pool (resource-library packing, signal analysis) and the two others.
    YThreadPool& GetGeneralPool() { return m_generalPool; }
    YThreadPool& GetSecondPool() { return m_secondPool; }
    YThreadPool& GetThirdPool() { return m_thirdPool; }

    // What the drawing, control and OpenGL layers keep here; deleted at shutdown.
    YOwnedArray<YSystemObject>& GetFontFaces() { return m_fontFaces; }
    void SetGUITypeRegistry(std::unique_ptr<YSystemObject> registry) {
        m_guiTypeRegistry = std::move(registry);
    }
    YSystemObject* GetGUITypeRegistry() const { return m_guiTypeRegistry.get(); }
    std::vector<uint8_t>& GetDrawingBuffer() { return m_drawingBuffer; }
    YOwnedArray<YSystemObject>& GetDrawingObjects() { return m_drawingObjects; }

    // A program without a built-in resource block may carry its resources in a file beside it;
    // the module records that file here, and the resource library layer loads it on first use.
    void SetBuiltInResourceFile(const YString& path) { m_builtInResourceFile = path; }
    const YString& GetBuiltInResourceFile() const { return m_builtInResourceFile; }

    // A step that a layer above this one needs at every shutdown (forgetting what it built over
    // the built-in data); registered once, run in the order of registration.
    using ShutdownStep = void (*)();
    void AddShutdownStep(ShutdownStep step);

    // The font library of the drawing layer: its start and end, installed by that layer when the
    // program links it; a module starts it when constructed and ends it when destroyed.
    using FontLibraryHook = void (*)();
    static void SetFontLibraryHooks(FontLibraryHook start, FontLibraryHook end);
    static void StartFontLibrary();
    static void EndFontLibrary();

private:
    void ExpandNamedText(const YString& name, YString& out, int32_t depth, int32_t& budget) const;

    YCriticalSection m_moduleRegistryLock;
    YThreadPool m_generalPool;
    YThreadPool m_secondPool;
    YThreadPool m_thirdPool;
    YOwnedArray<YSystemObject> m_fontFaces;
    YCriticalSection m_fontFaceLock;
    YCriticalSection m_guiLock;
    YCriticalSection m_guiModuleLock;
    std::unique_ptr<YSystemObject> m_guiTypeRegistry;
    std::vector<uint8_t> m_drawingBuffer;
    YCriticalSection m_drawingBufferLock;
    YOwnedArray<YSystemObject> m_drawingObjects;
    YStringTextMap m_namedTexts;
    YString m_builtInResourceFile;
    std::vector<ShutdownStep> m_shutdownSteps;
    YMemoryStream m_builtInResources;
    YMemoryStream m_secondBlock;
    YASCIICodec m_defaultCodec;
    YUTF8Codec m_utf8Codec;
    YUTF16Codec m_utf16Codec;
    bool m_started = false;
};
