#include "platform/SystemThread.h"

#include "platform/LastError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {

struct SystemThread::State {
    enum class Gate { kClosed, kOpen, kCancelled };

    pthread_t thread{};
    mutable std::mutex mutex;
    std::condition_variable changed;
    pid_t threadId = 0;
    Gate gate = Gate::kClosed;
    bool ended = false;
    bool hasStartNice = false;
    int32_t startNice = 0;
    int32_t startProcessorToLeave = -1;

    void AwaitThreadId(std::unique_lock<std::mutex>& lock) {
        changed.wait(lock, [this] { return threadId != 0; });
    }
};

SystemThread::SystemThread(Entry entry, void* parameter)
    : m_entry(entry), m_parameter(parameter), m_state(std::make_unique<State>()) {}

namespace {

int32_t NiceValueOf(pid_t threadId) {
    // getpriority may legitimately return -1, so errors are told apart through errno.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
    return errno == 0 ? nice : 0;
}

} // namespace

void SetCallingThreadNiceValue(int32_t nice) {
    // A refusal leaves the thread at the value it has.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), std::clamp(nice, -20, 19));
}

int32_t CurrentProcessor() { return sched_getcpu(); }

namespace {

// The processors the calling thread may run on, less the one to avoid; false when that leaves
// none or the system does not tell.
bool ProcessorsBesides(int32_t processor, cpu_set_t& allowed) {
    CPU_ZERO(&allowed);
    if (processor < 0 || processor >= CPU_SETSIZE || pthread_getaffinity_np(pthread_self(), sizeof(allowed), &allowed) != 0)
        return false;
    if (!CPU_ISSET(processor, &allowed) || CPU_COUNT(&allowed) < 2) return false;
    CPU_CLR(processor, &allowed);
    return true;
}

} // namespace

bool MayRunBesides(int32_t processor) {
    cpu_set_t allowed;
    return ProcessorsBesides(processor, allowed);
}

void KeepCallingThreadOffProcessor(int32_t processor) {
    cpu_set_t allowed;
    if (ProcessorsBesides(processor, allowed)) pthread_setaffinity_np(pthread_self(), sizeof(allowed), &allowed);
}

// --- A thread made off a processor ---

struct OffProcessorThread::Handle {
    pthread_t thread{};
};

namespace {

// Attributes that hold a processor set; released with the object.
class ThreadAttributes {
public:
    ThreadAttributes() { m_valid = pthread_attr_init(&m_attributes) == 0; }
    ~ThreadAttributes() {
        if (m_valid) pthread_attr_destroy(&m_attributes);
    }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;
    const pthread_attr_t* WithProcessors(const cpu_set_t& processors) {
        if (!m_valid || pthread_attr_setaffinity_np(&m_attributes, sizeof(processors), &processors) != 0) return nullptr;
        return &m_attributes;
    }

private:
    pthread_attr_t m_attributes{};
    bool m_valid = false;
};

} // namespace

OffProcessorThread::OffProcessorThread(std::function<void()> body, int32_t processorToAvoid)
    : m_body(std::move(body)), m_handle(std::make_unique<Handle>()) {
    cpu_set_t others;
    ThreadAttributes attributes;
    const pthread_attr_t* placed = ProcessorsBesides(processorToAvoid, others) ? attributes.WithProcessors(others) : nullptr;
    int error = pthread_create(&m_handle->thread, placed, &OffProcessorThread::Main, this);
    // A set the system refuses leaves the thread where the system puts it.
    if (error != 0 && placed) error = pthread_create(&m_handle->thread, nullptr, &OffProcessorThread::Main, this);
    if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_create");
}

OffProcessorThread::~OffProcessorThread() { pthread_join(m_handle->thread, nullptr); }

void* OffProcessorThread::Main(void* self) {
    static_cast<OffProcessorThread*>(self)->m_body();
    return nullptr;
}

std::unique_ptr<SystemThread> SystemThread::CreateSuspended(Entry entry, void* parameter) {
    std::unique_ptr<SystemThread> thread(new SystemThread(entry, parameter));
    const int error = pthread_create(&thread->m_state->thread, nullptr, &SystemThread::Main, thread.get());
    if (error != 0) {
        // The destructor must not join a thread that does not exist.
        thread->m_state->ended = true;
        thread->m_state->threadId = -1;
        SetLastError(error);
        return nullptr;
    }
    // The thread reports its own identifier (what priorities are set on) before the gate; only the
    // calls that need it wait for it, so that a creation does not wait for the new thread's turn.
    return thread;
}

SystemThread::~SystemThread() {
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->threadId == -1) return; // never created
        if (m_state->gate == State::Gate::kClosed) m_state->gate = State::Gate::kCancelled;
    }
    m_state->changed.notify_all();
    // A thread that ends its own object cannot wait for itself; it is left to finish alone.
    if (pthread_equal(m_state->thread, pthread_self()))
        pthread_detach(m_state->thread);
    else
        pthread_join(m_state->thread, nullptr);
}

void* SystemThread::Main(void* self) {
    auto* thread = static_cast<SystemThread*>(self);
    bool run;
    bool hasStartNice;
    int32_t startNice;
    int32_t processorToLeave;
    {
        std::unique_lock lock(thread->m_state->mutex);
        thread->m_state->threadId = gettid();
        thread->m_state->changed.notify_all();
        thread->m_state->changed.wait(lock, [&] { return thread->m_state->gate != State::Gate::kClosed; });
        run = thread->m_state->gate == State::Gate::kOpen;
        hasStartNice = thread->m_state->hasStartNice;
        startNice = thread->m_state->startNice;
        processorToLeave = thread->m_state->startProcessorToLeave;
    }
    // A refusal leaves the thread at the value it has, as SetNiceValue does for a raise.
    if (run && hasStartNice) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), startNice);
    if (run && processorToLeave >= 0) KeepCallingThreadOffProcessor(processorToLeave);
    if (run) thread->m_entry(thread->m_parameter);
    {
        std::lock_guard lock(thread->m_state->mutex);
        thread->m_state->ended = true;
    }
    thread->m_state->changed.notify_all();
    return nullptr;
}

void SystemThread::Resume() {
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->gate != State::Gate::kClosed) return;
        m_state->gate = State::Gate::kOpen;
    }
    m_state->changed.notify_all();
}

bool SystemThread::IsResumed() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->gate == State::Gate::kOpen;
}

bool SystemThread::WaitForEnd(uint32_t milliseconds) {
    std::unique_lock lock(m_state->mutex);
    auto ended = [this] { return m_state->ended && m_state->gate == State::Gate::kOpen; };
    if (milliseconds == kWaitForever) {
        m_state->changed.wait(lock, ended);
        return true;
    }
    return m_state->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ended);
}

bool SystemThread::HasEnded() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->ended;
}

int32_t SystemThread::GetNiceValue() const {
    std::unique_lock lock(m_state->mutex);
    m_state->AwaitThreadId(lock);
    return NiceValueOf(m_state->threadId);
}

void SystemThread::SetStartNiceValue(int32_t nice) {
    std::lock_guard lock(m_state->mutex);
    m_state->hasStartNice = true;
    m_state->startNice = std::clamp(nice, -20, 19);
}

void SystemThread::SetStartProcessorToLeave(int32_t processor) {
    std::lock_guard lock(m_state->mutex);
    m_state->startProcessorToLeave = processor;
}

bool SystemThread::SetNiceValue(int32_t nice) {
    nice = std::clamp(nice, -20, 19);
    // The identifier is valid only while the thread lives; once it has ended the system may have
    // given it to another thread. It cannot end while the lock is held and m_state->ended is clear.
    std::unique_lock lock(m_state->mutex);
    m_state->AwaitThreadId(lock);
    if (m_state->ended) return true;
    const int32_t before = NiceValueOf(m_state->threadId);
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(m_state->threadId), nice) == 0) return true;
    const int error = errno;
    if ((error == EACCES || error == EPERM) && nice < before) return true;
    SetLastError(error);
    return false;
}

bool SystemThread::BindToProcessors(const std::vector<int32_t>& processors) {
    if (processors.empty()) return true;
    const int32_t highest = *std::max_element(processors.begin(), processors.end());
    if (highest < 0) return true;
    // Sized to the highest processor named, so machines with more than the static set's 1024
    // processors are served as well.
    cpu_set_t* set = CPU_ALLOC(highest + 1);
    if (!set) {
        SetLastError(ENOMEM);
        return false;
    }
    const size_t size = CPU_ALLOC_SIZE(highest + 1);
    CPU_ZERO_S(size, set);
    for (int32_t processor : processors)
        if (processor >= 0) CPU_SET_S(static_cast<size_t>(processor), size, set);
    const int error = pthread_setaffinity_np(m_state->thread, size, set);
    CPU_FREE(set);
    if (error != 0) SetLastError(error);
    return error == 0;
}

} // namespace platform
