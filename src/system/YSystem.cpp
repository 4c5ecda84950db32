#include "system/YSystem.h"

#include "system/YEventLock.h"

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
