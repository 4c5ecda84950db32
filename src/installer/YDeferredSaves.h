#pragma once

#include "core/streams/YMemoryStream.h"
#include "core/text/YString.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
class SystemThread;
}

// Documents made ready in memory whose files are replaced on a thread of their own, one after
// another in the order given, each durably as any save. The thread runs below the program's own
// priority: where the system starts it on the processor of the thread that hands the work over,
// that thread's start-up would otherwise wait for the compression of the package cache. The start-up hands over its saves, so
// that the program does not wait for the disk before it can be used. Every other writer of those
// files calls Await first: the files still change in the order of the saves, and a kill at any
// moment leaves each file old or new.
class YDeferredSaves {
public:
    // Called on the writing thread with the file's path and the failure's message.
    using FailureReport = std::function<void(const YString& path, const YString& message)>;

    YDeferredSaves();
    YDeferredSaves(const YDeferredSaves&) = delete;
    YDeferredSaves& operator=(const YDeferredSaves&) = delete;
    // Writes what is still waiting before it goes.
    ~YDeferredSaves();

    // Writes the bytes that produce gives (called on the writing thread, which may throw) into the
    // file once the saves before it are written. What produce reads must not change until Await
    // has returned. Without a report a failure is dropped, as the settings saves drop theirs.
    using Producer = std::function<void(YMemoryStream& bytes)>;
    void Add(const YString& path, Producer produce, FailureReport onFailure = {});
    // The same with bytes made ready.
    void Add(const YString& path, const uint8_t* data, int64_t size, FailureReport onFailure = {});
    // Waits until every save handed over so far has been written or has failed; a hold ends here.
    void Await();
    // While held, saves handed over wait in their order without a thread; Release starts one
    // thread for all of them. A start-up holds the saves it hands over while it still reads its
    // documents, so that their writing does not compete with it, and lets them go with the last.
    void Hold();
    void Release();
    // Whether saves handed over wait for a Release.
    bool IsHeld();

private:
    struct Save {
        YString path;
        std::vector<uint8_t> bytes;
        Producer produce;
        FailureReport onFailure;
    };
    void Queue(Save save);
    // Starts the thread for the waiting saves; called with the lock held when some wait and none
    // is being written. The lock stays held unless no thread can be had and the saves are
    // written on the caller's thread.
    void StartWriting(std::unique_lock<std::mutex>& lock);
    void WriteAll();
    static void WriterEntry(void* self);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Save> m_waiting;
    bool m_writing = false;
    bool m_held = false;
    // Started for a run of saves; it ends when none is left and is joined by the next run or Await.
    std::unique_ptr<platform::SystemThread> m_writer;
};
