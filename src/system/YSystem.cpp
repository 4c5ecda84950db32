#include "system/YSystem.h"

#include "core/YException.h"
#include "core/codecs/YCodePage.h"
#include "core/format/YFormatter.h"
#include "system/YEventLock.h"
#include "system/YFrameworkGlobals.h"

namespace {

// Constant-initialised, so a static initialiser in any unit may set them before the system exists.
constinit YBuiltInBlock g_builtInResourceBlock;
constinit YBuiltInBlock g_secondBuiltInBlock;

void AttachBlock(YMemoryStream& stream, const YBuiltInBlock& block) {
    if (block.data && block.size > 0) {
        // An owned buffer left in the stream goes first; the built-in bytes are only borrowed.
        stream.Clear();
        stream.AttachBuffer(block.data, block.size);
    }
}

} // namespace

YSystem::~YSystem() { Shutdown(); }

void YSystem::Start() {
    if (m_started) return;
    AttachBlock(m_builtInResources, g_builtInResourceBlock);
    AttachBlock(m_secondBlock, g_secondBuiltInBlock);
    SetThreadsActive(true);
    m_started = true;
}

void YSystem::Shutdown() noexcept {
    // From here on the program has one thread again, and the event lock is no longer taken.
    m_started = false;
    SetThreadsActive(false);
    m_builtInResources.Clear();
    m_secondBlock.Clear();
}

void YSystem::SetBuiltInResourceBlock(const void* data, uint32_t size) {
    g_builtInResourceBlock = {static_cast<const uint8_t*>(data), size};
}

YBuiltInBlock YSystem::GetBuiltInResourceBlock() { return g_builtInResourceBlock; }

void YSystem::SetSecondBuiltInBlock(const void* data, uint32_t size) {
    g_secondBuiltInBlock = {static_cast<const uint8_t*>(data), size};
}

YBuiltInBlock YSystem::GetSecondBuiltInBlock() { return g_secondBuiltInBlock; }

// The codec registry: the three built-in codecs are the system object's, the code pages core's.
const YCodec& YCodec::FindByName(const YString& name) {
    const YSystem& system = GetSystem();
    if (name.IsEmpty()) return system.GetDefaultCodec();
    if (name.CompareNoCase("utf8") == 0 || name.CompareNoCase("utf-8") == 0) return system.GetUTF8Codec();
    if (name.CompareNoCase("utf16") == 0 || name.CompareNoCase("utf-16") == 0) return system.GetUTF16Codec();
    if (const YCodePageCodec* codec = ycodec::FindCodePageCodec(name)) return *codec;
    throw YException(YFormatter("No codec found for encoding {0}.").AddText(name), 0);
}
