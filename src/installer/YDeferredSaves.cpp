#include "installer/YDeferredSaves.h"

#include "core/YException.h"
#include "platform/SystemThread.h"
#include "system/files/YFile.h"

#include <exception>

namespace {

// "Lowest": the saves take what the program's own threads leave, yet are not starved by the
// system's other work while the program waits for them.
constexpr int32_t kWriterNiceValue = 10;

} // namespace

YDeferredSaves::YDeferredSaves() = default;

YDeferredSaves::~YDeferredSaves() { Await(); }

void YDeferredSaves::Add(const YString& path, Producer produce, FailureReport onFailure) {
    Queue(Save{path, {}, std::move(produce), std::move(onFailure)});
}

void YDeferredSaves::Add(const YString& path, const uint8_t* data, int64_t size, FailureReport onFailure) {
    Queue(Save{path, std::vector<uint8_t>(data, data + (size > 0 ? size : 0)), {}, std::move(onFailure)});
}

void YDeferredSaves::Queue(Save save) {
    std::unique_lock lock(m_lock);
    m_waiting.push_back(std::move(save));
    if (m_writing || m_held) return;
    StartWriting(lock);
}

void YDeferredSaves::Hold() {
    std::lock_guard lock(m_lock);
    m_held = true;
}

void YDeferredSaves::Release() {
    std::unique_lock lock(m_lock);
    m_held = false;
    if (!m_writing && !m_waiting.empty()) StartWriting(lock);
}

bool YDeferredSaves::IsHeld() {
    std::lock_guard lock(m_lock);
    return m_held;
}

void YDeferredSaves::StartWriting(std::unique_lock<std::mutex>& lock) {
    m_writing = true;
    // The previous run has ended: it cleared the flag under the lock and takes the lock no more,
    // so its thread only has its return left and joining it here cannot wait for this lock.
    m_writer.reset();
    // Made and kept under the lock, so that no other start comes between the new thread's end
    // and its keeping here: a start from another thread would otherwise make a second writer,
    // which the keeping of this one would then join while the lock is held.
    std::unique_ptr<platform::SystemThread> writer =
        platform::SystemThread::CreateSuspended(&WriterEntry, this);
    if (!writer) {
        // No thread to be had: the saves are written here and now.
        lock.unlock();
        WriteAll();
        return;
    }
    // Set by the thread itself: the hand-over must not wait for the new thread's first turn.
    writer->SetStartNiceValue(kWriterNiceValue);
    // Off the processor of the thread that queued the saves, which goes on with its own work.
    writer->SetStartProcessorToLeave(platform::CurrentProcessor());
    writer->Resume();
    m_writer = std::move(writer);
}

void YDeferredSaves::Await() {
    Release();
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return !m_writing; });
    std::unique_ptr<platform::SystemThread> finished = std::move(m_writer);
    lock.unlock();
    finished.reset();
}

void YDeferredSaves::WriterEntry(void* self) { static_cast<YDeferredSaves*>(self)->WriteAll(); }

void YDeferredSaves::WriteAll() {
    for (;;) {
        Save save;
        {
            std::lock_guard lock(m_lock);
            if (m_waiting.empty()) {
                m_writing = false;
                m_changed.notify_all();
                return;
            }
            save = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        try {
            if (save.produce) {
                YMemoryStream bytes;
                save.produce(bytes);
                YFile::ReplaceContents(save.path, bytes.GetData(), bytes.GetSize());
            } else {
                YFile::ReplaceContents(save.path, save.bytes.data(), static_cast<int64_t>(save.bytes.size()));
            }
        } catch (const YException& failure) {
            if (save.onFailure) save.onFailure(save.path, failure.GetMessage());
        } catch (const std::exception& failure) {
            // Nothing may leave the thread; the old file stays, as after any failed save.
            if (save.onFailure) save.onFailure(save.path, YString::FromCString(failure.what()));
        }
    }
}
