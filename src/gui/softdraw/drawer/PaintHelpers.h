#pragma once

// The software drawer's helper threads for large batches: a batch shares its independent pieces of
// work (bands of rows, strips of columns) between the painting thread and the helpers.

#include "core/values/YRect.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace softdraw {

// Hands out the indexes 0..count-1 one at a time to the threads that share a piece of work.
class YWorkShare {
public:
    explicit YWorkShare(int64_t count) : m_count(count) {}
    // The next index not yet taken; false when all are.
    bool Next(int64_t& index) {
        index = m_next.fetch_add(1, std::memory_order_relaxed);
        return index < m_count;
    }

private:
    const int64_t m_count;
    std::atomic<int64_t> m_next{0};
};

class YPaintHelpers {
public:
    // The process's helpers, made on first use: one per processor the process may use beyond the
    // first, at most kMostHelpers; null when it may use one processor only. They sleep between
    // batches until the process ends.
    static YPaintHelpers* Get();

    static constexpr int32_t kMostHelpers = 7;

    // How many threads a Run may share its work between: the caller and every helper.
    int32_t Threads() const { return static_cast<int32_t>(m_helpers.size()) + 1; }

    // Runs `part` on the calling thread and, from when they wake, on up to `most` helpers that are
    // idle now (all of them by default: a share of fewer pieces wakes no more than it can use);
    // returns when all of them have returned (a helper that has not woken by then is not waited
    // for). The first exception of any is thrown here. A helper busy with other work, a caller's
    // or its own, is left out, so a part may itself call Run.
    void Run(const std::function<void()>& part, int32_t most = kMostHelpers);

    YPaintHelpers(const YPaintHelpers&) = delete;
    YPaintHelpers& operator=(const YPaintHelpers&) = delete;

private:
    friend class YStartedPart;
    explicit YPaintHelpers(int32_t helpers);

    // One helper thread and the part posted to it.
    class Helper {
    public:
        Helper();
        // Posts the part when the helper is idle.
        bool TryPost(const std::function<void()>& part);
        // After a successful post: takes the part back when the helper has not woken, else waits
        // for it to return; the helper's exception, if any.
        std::exception_ptr Finish();

    private:
        void Loop();

        enum class State { kIdle, kPosted, kRunning, kFinished };
        std::mutex m_mutex;
        std::condition_variable m_wake, m_done;
        State m_state = State::kIdle;
        const std::function<void()>* m_part = nullptr;
        std::exception_ptr m_error;
        std::thread m_thread;
    };

    std::vector<std::unique_ptr<Helper>> m_helpers;
};

// One piece of work handed to an idle helper now and taken back later on the thread that started
// it, which meanwhile paints on: Finish (or the destructor) waits for the helper, or runs the part
// there when no helper was idle or none has woken for it by then. The part runs exactly once.
class YStartedPart {
public:
    YStartedPart(YPaintHelpers* helpers, std::function<void()> part);
    ~YStartedPart();
    YStartedPart(const YStartedPart&) = delete;
    YStartedPart& operator=(const YStartedPart&) = delete;

    // Returns when the part has run; its exception, if any, is thrown here.
    void Finish();

private:
    std::function<void()> m_part;
    std::function<void()> m_shared;
    YWorkShare m_share{1};
    YPaintHelpers::Helper* m_helper = nullptr;
    bool m_finished = false;
};

// From this many pixels the rows of a blit or fill are shared between the painting thread and the
// helpers, each part at least half as many.
constexpr int64_t kSharedRowsPixels = int64_t{1} << 18;

// How many parts of about equal rows a rectangle of `pixels` is shared in: one below
// kSharedRowsPixels, else as many as there are threads and the parts' least size allows.
int32_t SharedRowsParts(const YPaintHelpers* helpers, int64_t pixels, int64_t rows);

// The rows of part `part` of `parts` from top to bottom (parts of about equal height).
inline YRect PartOfRows(const YRect& whole, int32_t part, int32_t parts) {
    const int64_t height = int64_t{whole.bottom} - whole.top + 1;
    const auto row = [&](int64_t k) { return static_cast<int32_t>(whole.top + height * k / parts); };
    return {whole.left, row(part), whole.right, row(part + 1) - 1};
}

// Runs `rows` over the rectangle's rows, or over parts of them on several threads at once when it
// is large: for painting whose pixels each depend only on themselves and what is drawn, not on the
// pixels of other rows.
template <class Rows> void ShareRows(const YRect& dest, const Rows& rows) {
    const int64_t pixels = (int64_t{dest.right} - dest.left + 1) * (int64_t{dest.bottom} - dest.top + 1);
    YPaintHelpers* helpers = pixels >= kSharedRowsPixels && dest.bottom > dest.top ? YPaintHelpers::Get() : nullptr;
    const int32_t parts = SharedRowsParts(helpers, pixels, int64_t{dest.bottom} - dest.top + 1);
    if (parts < 2) {
        rows(dest);
        return;
    }
    YWorkShare share(parts);
    helpers->Run(
        [&] {
            for (int64_t part = 0; share.Next(part);) rows(PartOfRows(dest, static_cast<int32_t>(part), parts));
        },
        parts - 1);
}

} // namespace softdraw
