#pragma once

#include "core/text/YString.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A flag that one thread raises and others wait for, with a generous limit so that a fault shows
// as a failed test, not a hung run.
class TestSignal {
public:
    void Raise() {
        {
            std::lock_guard lock(m_mutex);
            m_raised = true;
        }
        m_changed.notify_all();
    }
    bool IsRaised() const {
        std::lock_guard lock(m_mutex);
        return m_raised;
    }
    [[nodiscard]] bool Wait(std::chrono::milliseconds limit = std::chrono::seconds(30)) const {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [this] { return m_raised; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_raised = false;
};

// Polls a condition that another thread makes true, up to a generous limit.
template <class Condition>
[[nodiscard]] bool EventuallyTrue(Condition condition,
                                  std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// The bytes of a narrow text, for feeding and comparing streams.
inline std::vector<uint8_t> BytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The characters of a text, for comparing in tests.
inline std::u16string TextOf(const YString& text) {
    std::u16string result;
    for (int32_t i = 0; i < text.GetLength(); ++i) result.push_back(text.GetAt(i));
    return result;
}
