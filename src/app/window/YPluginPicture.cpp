#include "app/window/YPluginPicture.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "platform/File.h"
#include "platform/ProcessorTopology.h"
#include "platform/SystemThread.h"
#include "system/files/HostPath.h"
#include "system/files/YFile.h"

#include <exception>
#include <string_view>
#include <utility>

bool YPluginPictureBitmap::Prepare(const YString& path) {
    Clear();
    if (!m_data.LoadFromFile(path)) return false;
    // The size without the pixels: layout measures it, and the first paint decodes.
    SetGeometry(m_data.GetWidth(), m_data.GetHeight());
    return true;
}

namespace {

void PremultiplyPicture(YBitmap& bitmap) {
    try {
        bitmap.CreateAlphaSystemBitmap();
    } catch (const YException&) {
    }
}

} // namespace

bool YPluginPictureBitmap::Prepare(YPNGData data) {
    Clear();
    m_data = std::move(data);
    if (m_data.IsEmpty()) return false;
    SetGeometry(m_data.GetWidth(), m_data.GetHeight());
    return true;
}

void YPluginPictureBitmap::DecodeAheadIn(std::shared_ptr<YPluginPictureLoader> loader, size_t slot) {
    m_loader = std::move(loader);
    m_slot = slot;
}

void YPluginPictureBitmap::MarkWanted() {
    if (m_loader) m_loader->Want(m_slot);
}

bool YPluginPictureBitmap::Realize() {
    if (m_data.IsEmpty()) return GetPixels() != nullptr;
    const bool ahead = m_loader && m_loader->TakeDecoded(m_slot, *this);
    m_loader.reset();
    const bool decoded = ahead || m_data.Decode(*this);
    m_data.Clear();
    if (!decoded) {
        Clear();
        return false;
    }
    // Premultiplied once, when decoded: the picture never changes after it, so no paint prepares
    // it again. Without the copy (no memory for it) the first paint tries again.
    ClearModified();
    if (!GetAlphaSystemBitmap()) PremultiplyPicture(*this);
    return true;
}

YPluginPicture::YPluginPicture(YControl* parent, YPluginPictureBitmap& bitmap, const YString& file,
                               std::function<void()> dropped)
    : YStatic(parent, YString(), YSharedText(), false), m_bitmap(bitmap), m_file(file), m_dropped(std::move(dropped)) {
    // Pictures get their controls when they come into view.
    bitmap.MarkWanted();
    if (bitmap.GetWidth() > 0) {
        YSharedText text;
        MakeSharedBitmapText(text, &bitmap, 0);
        text.Edit().alignment = 4; // centred across, at the top
        SetCaption(text);
    }
}

void YPluginPicture::Realize() {
    if (!m_bitmap.IsPending() || m_bitmap.Realize()) return;
    RunGuarded(YString("Delete image"), [&] { YFile::Delete(m_file); });
    SetCaption(YSharedText());
    if (m_dropped) m_dropped();
}

void YPluginPicture::PaintContent(YDrawer& drawer) {
    Realize();
    YStatic::PaintContent(drawer);
}

// --- Reading ahead ---

namespace {

// A reader that has to share the window's processor takes what the window's thread leaves: the
// window builds the tiles while the thread reads, and a processor shared with the thread delays
// its first frame. The window waits for the thread only when it has nothing else to do, and then
// reads files itself. On a processor of its own the reader keeps the usual priority: what it reads
// and decodes is what the first frame waits for, ahead of the start-up's deferred saves there.
constexpr int32_t kReaderNiceValue = 10;
// The window's processor and one for each reader.
constexpr int32_t kProcessorsForTwoReaders = 3;
// The window's processor and three readers: the second and the third both read from the end.
constexpr int32_t kProcessorsForThreeReaders = 4;

} // namespace

YPluginPictureLoader::YPluginPictureLoader(std::vector<YString> names, FileOfName fileOf, size_t decodeAhead,
                                           int32_t sizeDivisor)
    : m_slots(names.size()), m_names(std::move(names)), m_fileOf(std::move(fileOf)), m_unclaimedEnd(m_slots.size()),
      m_decodeAhead(decodeAhead), m_sizeDivisor(sizeDivisor < 1 ? 1 : sizeDivisor) {
    // Made off the window's processor: there it would take the window's turn for a whole time
    // slice, and the system seldom moves it to an idle one while the window keeps its own busy.
    const int32_t windowProcessor = platform::CurrentProcessor();
    const bool sharesWindowProcessor = !platform::MayRunBesides(windowProcessor);
    m_thread = std::make_unique<platform::OffProcessorThread>(
        [this, sharesWindowProcessor] {
            if (sharesWindowProcessor) platform::SetCallingThreadNiceValue(kReaderNiceValue);
            DecodeAhead(Read());
        },
        windowProcessor);
    // The files cost the system more than the reader's own work: a reader alone has read only some
    // of them when the window takes the first, and the window reads the rest itself. A second one,
    // where a processor is free for it, reads them from the list's end meanwhile, and a third one
    // beside it where one more is free: the files' system calls cost about the same on each
    // processor, so each reader takes its share off the time the window waits for the last file.
    if (m_slots.size() <= ChoiceRoom()) return;
    const int32_t processors = platform::UsableProcessorCount();
    if (processors >= kProcessorsForTwoReaders)
        m_backThreads[0] = std::make_unique<platform::OffProcessorThread>([this] { ReadFromEnd(); }, windowProcessor);
    if (processors >= kProcessorsForThreeReaders)
        m_backThreads[1] = std::make_unique<platform::OffProcessorThread>([this] { ReadFromEnd(); }, windowProcessor);
}

YPluginPictureLoader::YPluginPictureLoader(std::vector<YString> files, size_t decodeAhead, int32_t sizeDivisor)
    : YPluginPictureLoader(std::move(files), [](const YString& file) { return file; }, decodeAhead, sizeDivisor) {}

YPluginPictureLoader::~YPluginPictureLoader() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    // The readers from the end may still wait for the first one's choice.
    m_changed.notify_all();
    for (auto& thread : m_backThreads) thread.reset();
    m_thread.reset();
}

void YPluginPictureLoader::SetState(Slot& slot, State state) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        slot.state = state;
    }
    m_changed.notify_all();
}

bool YPluginPictureLoader::LoadSlotFile(Slot& slot, const YString& file, FolderInUse& folder) {
    // The files share a folder as a rule: opened once, it is not walked again for each of them.
    const std::string host = ToHostPath(file);
    const size_t cut = host.rfind('/');
    if (cut == std::string::npos || cut == 0) return slot.data.LoadFromFile(file);
    if (!folder.open || std::string_view(host).substr(0, cut) != folder.path) {
        folder.path = host.substr(0, cut);
        folder.open = std::make_unique<platform::OpenFolder>(folder.path);
    }
    if (!folder.open->IsOpen()) return slot.data.LoadFromFile(file);
    return slot.data.LoadFromFile(file, *folder.open, host.substr(cut + 1));
}

bool YPluginPictureLoader::ReadSlot(size_t index, FolderInUse& folder, bool choose) {
    Slot& slot = m_slots[index];
    try {
        const YString& name = m_names[index];
        const YString file = name.IsEmpty() ? YString() : m_fileOf(name);
        if (!file.IsEmpty() && LoadSlotFile(slot, file, folder) && choose) {
            slot.ahead = slot.data;
            slot.decodedAhead = true;
        }
    } catch (...) {
        // Out of memory: the window's own read would have failed the same way.
        slot.data.Clear();
        slot.ahead.Clear();
        slot.decodedAhead = false;
        slot.failure = std::current_exception();
    }
    return slot.decodedAhead;
}

size_t YPluginPictureLoader::Read() {
    size_t chosen = 0;
    FolderInUse folder;
    size_t index = 0;
    for (;; ++index) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // A window going down takes nothing more; its waits are over.
            if (m_stop) return index;
            if (index >= m_unclaimedEnd) break;
            m_unclaimedBegin = index + 1;
        }
        Slot& slot = m_slots[index];
        if (ReadSlot(index, folder, chosen < m_decodeAhead)) ++chosen;
        // The window is woken by the slot it waits for, and by the choice of the pictures to decode
        // ahead being made: from then on it reads what it waits for itself.
        bool wake = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            slot.state = State::kRead;
            wake = m_awaitedRead == index || (!m_windowReads && chosen == m_decodeAhead);
            if (chosen == m_decodeAhead) m_windowReads = true;
        }
        if (wake) m_changed.notify_all();
    }
    // Nothing is left for it to read.
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_windowReads = true;
    }
    m_changed.notify_all();
    return index;
}

void YPluginPictureLoader::ReadFromEnd() {
    FolderInUse folder;
    std::unique_lock<std::mutex> guard(m_lock);
    while (!m_stop && m_unclaimedBegin < m_unclaimedEnd) {
        // The first reader chooses what is decoded ahead among the first files: those this one
        // may reach before the choice is made wait for it. It does not wait from the start: a
        // thread woken by the choice is queued on the chooser's processor and waits there.
        if (!m_windowReads && m_unclaimedEnd <= ChoiceRoom()) {
            m_changed.wait(guard, [this] { return m_windowReads || m_stop; });
            continue;
        }
        const size_t index = --m_unclaimedEnd;
        guard.unlock();
        ReadSlot(index, folder, false);
        guard.lock();
        m_slots[index].state = State::kRead;
        if (m_awaitedRead == index) m_changed.notify_all();
    }
    // The readers have met: the pictures chosen lie among those the first one read, and the two
    // decode them side by side.
    const size_t end = m_unclaimedBegin;
    guard.unlock();
    DecodeAhead(end);
}

YPluginPictureLoader::State YPluginPictureLoader::Decode(Slot& slot) const {
    bool decoded = false;
    try {
        slot.decoded = std::make_unique<Decoded>();
        decoded = slot.ahead.Decode(slot.decoded->pixels);
        if (decoded) PremultiplyPicture(slot.decoded->pixels);
    } catch (...) {
        // No memory for it: the paint decodes the picture itself.
        decoded = false;
    }
    slot.ahead.Clear();
    if (!decoded) {
        slot.decoded.reset();
        return State::kDone;
    }
    try {
        const YBitmap& pixels = slot.decoded->pixels;
        const YSize shown{pixels.GetWidth() / m_sizeDivisor, pixels.GetHeight() / m_sizeDivisor};
        slot.decoded->reduced = YReducedCopy::Make(pixels, shown);
    } catch (...) {
        // Without the copy the paint stretches the picture itself.
        slot.decoded->reduced.reset();
    }
    return State::kDecoded;
}

void YPluginPictureLoader::DecodeAhead(size_t end) {
    for (size_t index = 0; index < end; ++index) {
        Slot& slot = m_slots[index];
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_stop) return;
            // A picture whose paint came first has been decoded there, and that paint let its
            // bytes go: they are looked at only while the slot is still just read.
            if (slot.state != State::kRead || slot.ahead.IsEmpty()) continue;
            // Once pictures are painted, the frame has shown which are in view: one that is not
            // waits for its own first paint, and its bytes are let go here (no other thread
            // touches a slot that is done).
            if (m_painting && !slot.wanted) {
                slot.state = State::kDone;
                slot.ahead.Clear();
                continue;
            }
            slot.state = State::kDecoding;
        }
        SetState(slot, Decode(slot));
    }
}

YPluginPictureLoader::Slot* YPluginPictureLoader::FindWantedUnbegun() {
    for (auto it = m_slots.rbegin(); it != m_slots.rend(); ++it)
        if (it->wanted && it->decodedAhead && it->state == State::kRead) return &*it;
    return nullptr;
}

void YPluginPictureLoader::Want(size_t slot) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_slots.at(slot).wanted = true;
}

YPNGData YPluginPictureLoader::TakeData(size_t slot, bool& decodedAhead) {
    Slot& taken = m_slots.at(slot);
    std::unique_lock<std::mutex> guard(m_lock);
    while (taken.state == State::kUnread) {
        if (m_windowReads && m_unclaimedBegin < m_unclaimedEnd) {
            // Caught up with the thread: the window reads from the list's end meanwhile, so that
            // the two meet. The thread has chosen what it decodes ahead, among the slots before.
            const size_t index = --m_unclaimedEnd;
            Slot& read = m_slots[index];
            guard.unlock();
            ReadSlot(index, m_windowFolder, false);
            guard.lock();
            read.state = State::kRead;
            continue;
        }
        // Until the thread has chosen, a run of slots at once, since a wake-up per file cost the
        // window more than building its tiles; afterwards only the slot the thread is reading.
        // A run whose last slot has been read from the end already is not waited for: the wait
        // would end at once and hold the lock the readers need.
        size_t end = m_windowReads ? slot + 1 : std::min(slot + kTakenTogether, m_slots.size());
        if (m_slots[end - 1].state != State::kUnread) end = slot + 1;
        const Slot& last = m_slots[end - 1];
        m_awaitedRead = end - 1;
        const bool windowReads = m_windowReads;
        m_changed.wait(guard, [&] { return last.state != State::kUnread || (!windowReads && m_windowReads); });
        m_awaitedRead = kNoSlot;
    }
    if (taken.failure) std::rethrow_exception(std::exchange(taken.failure, nullptr));
    decodedAhead = taken.decodedAhead;
    return std::move(taken.data);
}

bool YPluginPictureLoader::TakeDecoded(size_t slot, YBitmap& bitmap) {
    Slot& taken = m_slots.at(slot);
    std::unique_lock<std::mutex> guard(m_lock);
    m_painting = true;
    while (taken.state == State::kDecoding) {
        Slot* other = FindWantedUnbegun();
        if (!other) {
            m_changed.wait(guard);
            continue;
        }
        other->state = State::kDecoding;
        guard.unlock();
        const State done = Decode(*other);
        guard.lock();
        other->state = done;
        m_changed.notify_all();
    }
    if (taken.state != State::kDecoded) {
        taken.state = State::kDone;
        return false;
    }
    taken.state = State::kDone;
    const std::unique_ptr<Decoded> decoded = std::move(taken.decoded);
    bitmap.TakeOver(decoded->pixels);
    YReducedCopy::Attach(bitmap, std::move(decoded->reduced));
    return true;
}
