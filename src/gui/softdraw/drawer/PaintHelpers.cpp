/*
 * Runs painting work on sleeping helper threads beside the thread that asks for it. A helper holds
 * one part at a time and goes from idle to posted, running, finished and back to idle, each change
 * made under its mutex. Run posts to idle helpers, works itself and then collects them, while
 * YStartedPart posts to one helper and collects it later. Each successful TryPost needs one
 * Finish, which alone makes the helper idle again.
 */
#include "gui/softdraw/drawer/PaintHelpers.h"

#include "platform/ProcessorTopology.h"

#include <algorithm>

namespace softdraw {

YPaintHelpers* YPaintHelpers::Get() {
    // Never destroyed: the helpers may be asleep in their waits when the process ends.
    static YPaintHelpers* const helpers = [] {
        const int32_t count = std::min(platform::UsableProcessorCount() - 1, kMostHelpers);
        return count >= 1 ? new YPaintHelpers(count) : nullptr;
    }();
    return helpers;
}

YPaintHelpers::YPaintHelpers(int32_t helpers) {
    m_helpers.reserve(static_cast<size_t>(helpers));
    for (int32_t i = 0; i < helpers; ++i) m_helpers.push_back(std::make_unique<Helper>());
}

void YPaintHelpers::Run(const std::function<void()>& part, int32_t most) {
    // The helpers posted to, each once; the rest are busy.
    thread_local std::vector<Helper*> posted;
    // A part may call Run again on this thread, so each call uses only the entries from here on
    // and leaves the outer call's in place.
    const size_t from = posted.size();
    for (const auto& helper : m_helpers) {
        if (posted.size() - from >= static_cast<size_t>(std::max(most, 0))) break;
        if (helper->TryPost(part)) posted.push_back(helper.get());
    }
    std::exception_ptr error;
    try {
        part();
    } catch (...) {
        error = std::current_exception();
    }
    // Every helper is collected even after an exception, since each reads `part` through a pointer
    // into the caller's storage.
    for (size_t i = from; i < posted.size(); ++i) {
        const std::exception_ptr theirs = posted[i]->Finish();
        if (!error) error = theirs;
    }
    posted.resize(from);
    if (error) std::rethrow_exception(error);
}

YStartedPart::YStartedPart(YPaintHelpers* helpers, std::function<void()> part) : m_part(std::move(part)) {
    // The share holds one index, so whichever thread calls this first runs the part and a later
    // call returns at once.
    m_shared = [this] {
        for (int64_t index = 0; m_share.Next(index);) m_part();
    };
    if (!helpers) return;
    for (const auto& helper : helpers->m_helpers)
        if (helper->TryPost(m_shared)) {
            m_helper = helper.get();
            return;
        }
}

YStartedPart::~YStartedPart() {
    try {
        Finish();
    } catch (...) {
        // The starter that lets the part go unfinished has stopped caring for its outcome.
    }
}

void YStartedPart::Finish() {
    if (m_finished) return;
    // Set before the work, so that the destructor does not collect the helper again after a throw.
    m_finished = true;
    std::exception_ptr error = m_helper ? m_helper->Finish() : nullptr;
    if (!error) {
        try {
            m_shared();
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (error) std::rethrow_exception(error);
}

YPaintHelpers::Helper::Helper() : m_thread([this] { Loop(); }) {}

bool YPaintHelpers::Helper::TryPost(const std::function<void()>& part) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state != State::kIdle) return false;
        // Only the address is kept: the function must outlive the matching Finish.
        m_part = &part;
        m_error = nullptr;
        m_state = State::kPosted;
    }
    m_wake.notify_one();
    return true;
}

std::exception_ptr YPaintHelpers::Helper::Finish() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_state == State::kPosted) {
        // The helper did not wake in time: nothing is left for it.
        m_state = State::kIdle;
    } else {
        m_done.wait(lock, [&] { return m_state == State::kFinished; });
        m_state = State::kIdle;
    }
    m_part = nullptr;
    std::exception_ptr error = m_error;
    m_error = nullptr;
    return error;
}

void YPaintHelpers::Helper::Loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_state == State::kPosted; });
        m_state = State::kRunning;
        const std::function<void()>* part = m_part;
        // Unlocked while the part runs, so that TryPost can refuse at once instead of blocking.
        lock.unlock();
        std::exception_ptr error;
        try {
            (*part)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        m_error = error;
        m_state = State::kFinished;
        m_done.notify_one();
    }
}

int32_t SharedRowsParts(const YPaintHelpers* helpers, int64_t pixels, int64_t rows) {
    if (!helpers || pixels < kSharedRowsPixels || rows < 2) return 1;
    // For example, 400000 pixels / 131072 gives 3 parts, if there are that many rows and threads.
    const int64_t bySize = std::max<int64_t>(pixels / (kSharedRowsPixels / 2), 2);
    return static_cast<int32_t>(std::min({bySize, rows, int64_t{helpers->Threads()}}));
}

} // namespace softdraw
