#include "system/module/YSystem.h"

#include "core/YException.h"
#include "core/codecs/YCodePage.h"
#include "core/format/YFormatter.h"
#include "system/events/YEventLock.h"
#include "system/module/YFrameworkGlobals.h"

namespace {

// Constant-initialised, so a static initialiser in any unit may set them before the system exists.
constinit YBuiltInBlock g_builtInResourceBlock;
constinit YBuiltInBlock g_secondBuiltInBlock;
constinit const YBuiltInNamedText* g_builtInNamedTexts = nullptr;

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
    for (const YBuiltInNamedText* entry = g_builtInNamedTexts; entry && entry->name; ++entry)
        m_namedTexts.Insert(YString::FromCString(entry->name),
                            YString::FromCString(entry->text ? entry->text : ""));
    m_generalPool.SetPriority(4);
    m_secondPool.SetPriority(5);
    m_thirdPool.SetPriority(4);
    SetThreadsActive(true);
    m_started = true;
}

void YSystem::Shutdown() noexcept {
    // From here on the program has one thread again, and the event lock is no longer taken.
    m_started = false;
    SetThreadsActive(false);
    for (ShutdownStep step : m_shutdownSteps) step();
    // Tasks still waiting in a stopped pool go back to their creators, who may delete them at
    // once: no list may keep pointing to them.
    for (YThreadPool* pool : {&m_generalPool, &m_secondPool, &m_thirdPool}) {
        if (pool->GetWorkerCount() == 0) continue;
        pool->Stop();
        pool->UnlinkAll();
    }
    m_guiTypeRegistry.reset();
    {
        // Lock failures cannot happen on a critical section that waits; the list goes regardless.
        const bool locked = m_fontFaceLock.Lock(true, 0, 0);
        m_fontFaces.DeleteAll();
        if (locked) m_fontFaceLock.Unlock(0);
    }
    m_drawingBuffer.clear();
    m_drawingBuffer.shrink_to_fit();
    m_drawingObjects.DeleteAll();
    m_builtInResources.Clear();
    m_secondBlock.Clear();
    m_namedTexts.RemoveAll(true);
}

namespace {
YSystem::FontLibraryHook g_fontLibraryStart = nullptr;
YSystem::FontLibraryHook g_fontLibraryEnd = nullptr;
} // namespace

void YSystem::SetFontLibraryHooks(FontLibraryHook start, FontLibraryHook end) {
    g_fontLibraryStart = start;
    g_fontLibraryEnd = end;
}

void YSystem::StartFontLibrary() {
    if (g_fontLibraryStart) g_fontLibraryStart();
}

void YSystem::EndFontLibrary() {
    if (g_fontLibraryEnd) g_fontLibraryEnd();
}

void YSystem::AddShutdownStep(ShutdownStep step) {
    for (ShutdownStep known : m_shutdownSteps)
        if (known == step) return;
    m_shutdownSteps.push_back(step);
}

YString YSystem::GetNamedText(const YString& name) const {
    YString result;
    int32_t budget = kNamedTextExpansions;
    ExpandNamedText(name, result, 0, budget);
    return result;
}

void YSystem::ExpandNamedText(const YString& name, YString& out, int32_t depth, int32_t& budget) const {
    out = YString();
    // A text that refers to itself, directly or through others, would expand without end (or
    // double with every level when it refers to itself twice): past the depth or the number of
    // expansions allowed, a reference expands to nothing.
    if (depth > kNamedTextDepth || budget <= 0) return;
    --budget;
    const YString* text = m_namedTexts.Find(name);
    if (!text) return;
    out = *text;
    for (int32_t position = 0;;) {
        const int32_t open = out.Find("{{{", position);
        if (open < 0) return;
        const int32_t close = out.Find("}}}", open + 3);
        if (close < 0) return;
        const YString reference = out.Mid(open + 3, close - open - 3);
        out.Delete(open, close + 3 - open);
        YString expansion;
        ExpandNamedText(reference, expansion, depth + 1, budget);
        out.Insert(open, expansion);
        // The next search starts at the inserted expansion, whose own references are expanded
        // already, so only texts that arrive there verbatim are looked at again.
        position = open;
    }
}

void YSystem::SetBuiltInNamedTexts(const YBuiltInNamedText* list) { g_builtInNamedTexts = list; }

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
    throw YException(YFormatter("No codec found for encoding {0}.").AddText(name), YErrorCode::General);
}
