#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Gives the calling thread a nice value (-20 highest to 19 lowest); a raise the system refuses
// leaves the value as it was, as SystemThread::SetNiceValue does. Only the calling thread changes.
void SetCallingThreadNiceValue(int32_t nice);

// The processor the calling thread runs on at this moment (-1 when the system does not tell).
int32_t CurrentProcessor();
// Whether the calling thread may run on processors other than this one (false when the system
// does not tell).
bool MayRunBesides(int32_t processor);
// Keeps the calling thread off the processor, when the threads of the process may run on others;
// otherwise, or when the system refuses, the thread runs where it did.
void KeepCallingThreadOffProcessor(int32_t processor);

// A thread that runs its function from its creation on and is joined when the object goes. It is
// made off the given processor (when the process may run on others): a new thread is queued on
// the processor of the thread that made it, where it would take that thread's turn, and a change
// it makes itself comes only after that turn. Throws std::system_error when the system refuses
// to create it.
class OffProcessorThread {
public:
    OffProcessorThread(std::function<void()> body, int32_t processorToAvoid);
    ~OffProcessorThread();
    OffProcessorThread(const OffProcessorThread&) = delete;
    OffProcessorThread& operator=(const OffProcessorThread&) = delete;

private:
    static void* Main(void* self);
    std::function<void()> m_body;
    struct Handle;
    const std::unique_ptr<Handle> m_handle;
};

// One system thread that is created suspended: it waits at a start gate until Resume lets it call
// its entry function. A thread that is never resumed leaves without calling it when the object goes.
class SystemThread {
public:
    using Entry = void (*)(void* parameter);
    static constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

    // Null, with the last error set, when the system refuses to create the thread.
    static std::unique_ptr<SystemThread> CreateSuspended(Entry entry, void* parameter);

    // Waits for the thread to leave (an unresumed one is let go first), so nothing the thread
    // touches goes away under it.
    ~SystemThread();
    SystemThread(const SystemThread&) = delete;
    SystemThread& operator=(const SystemThread&) = delete;

    // Opens the start gate; later calls do nothing.
    void Resume();
    bool IsResumed() const;

    // Waits up to the given time (kWaitForever: no limit) for the entry function to return;
    // true when it has returned. Never true for a thread that was not resumed.
    bool WaitForEnd(uint32_t milliseconds);
    bool HasEnded() const;

    // Gives the thread a nice value (-20 highest to 19 lowest). A raise that the system refuses
    // for lack of rights leaves the value as it was and still counts as done, so that programs
    // run by ordinary users carry on at the priority they have; so does a thread that has ended.
    // Other refusals give false with the last error set.
    bool SetNiceValue(int32_t nice);
    int32_t GetNiceValue() const;
    // The nice value the thread gives itself as it passes the start gate, before its entry runs,
    // with the same leniency as SetNiceValue. Unlike SetNiceValue it never waits for the new
    // thread's first turn, which a busy processor may delay by milliseconds. Called before Resume.
    void SetStartNiceValue(int32_t nice);
    // The processor the thread leaves as it passes the start gate (KeepCallingThreadOffProcessor),
    // before its entry runs; a thread made by a busy one is queued on that one's processor and may
    // take its turn there. Called before Resume.
    void SetStartProcessorToLeave(int32_t processor);

    // Lets the thread run only on the given processors (numbers as the system counts them, any
    // number of them). An empty list leaves the thread free. False, with the last error set,
    // when the system refuses.
    bool BindToProcessors(const std::vector<int32_t>& processors);

private:
    // The system's handles, the start gate and the end mark, kept out of the header.
    struct State;

    SystemThread(Entry entry, void* parameter);
    static void* Main(void* self);

    const Entry m_entry;
    void* const m_parameter;
    const std::unique_ptr<State> m_state;
};

} // namespace platform
