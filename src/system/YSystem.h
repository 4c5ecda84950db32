#pragma once

#include "core/codecs/YCodec.h"
#include "core/streams/YMemoryStream.h"

#include <cstdint>

// A block of data that the program carries in its own image.
struct YBuiltInBlock {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// The one process-wide object of the framework (GetSystem, YFrameworkGlobals.h). It exists before
// the entry function runs and lives until the process ends; it holds the services that belong to
// no module: the built-in text codecs and the views of the program's built-in data.
class YSystem {
public:
    YSystem() = default;
    YSystem(const YSystem&) = delete;
    YSystem& operator=(const YSystem&) = delete;
    // Shuts the system down if it is still started.
    ~YSystem();

    // Switches the system on; only the first call after construction or a shutdown does anything.
    // The built-in blocks that are set become borrowed views (never copied, never freed), and
    // the global event lock comes into use.
    void Start();
    // Switches the system off: the event lock is no longer taken and the built-in views are
    // forgotten.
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

private:
    YMemoryStream m_builtInResources;
    YMemoryStream m_secondBlock;
    YASCIICodec m_defaultCodec;
    YUTF8Codec m_utf8Codec;
    YUTF16Codec m_utf16Codec;
    bool m_started = false;
};
