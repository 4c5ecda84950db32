#pragma once

// A call that may hang when the code under test is broken (a read that never times out, a wait
// that is never woken) runs on a thread of its own; the test waits for it a bounded time and
// fails with a message instead of hanging until the suite's time-out. unblock must make the call
// end (a peer that hangs up, a flag that stops a wait) so that its thread can be joined.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

namespace kwtest {

inline bool EndsWithin(std::chrono::milliseconds limit, const std::function<void()>& call,
                       const std::function<void()>& unblock, const std::string& what) {
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(limit) == std::future_status::ready) {
        done.get();
        return true;
    }
    ADD_FAILURE() << what << " did not end within " << limit.count() << " ms";
    unblock();
    done.get();
    return false;
}

} // namespace kwtest
