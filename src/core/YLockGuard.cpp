/*
 * Implements the recursive lock behind YCriticalSection and the path by which guarded entry points
 * report failures. ReportUnexpectedException assembles the text and hands it to
 * ReportSystemException, which passes it to one process-wide atomic observer, if set.
 */
#include "core/YLockGuard.h"

#include <atomic>

namespace {

std::atomic<YSystemExceptionObserver> g_systemExceptionObserver{nullptr};

} // namespace

bool YCriticalSection::Lock(bool wait, int32_t /*mode*/, int32_t /*reserved*/) {
    if (!wait) return m_lock.TryLock();
    m_lock.Lock();
    return true;
}

void YCriticalSection::Unlock(int32_t /*mode*/) { m_lock.Unlock(); }

void ReportSystemException(const YString& report) noexcept {
    // Loaded once into a local, so a concurrent removal cannot turn the pointer null between test
    // and call.
    if (YSystemExceptionObserver observer = g_systemExceptionObserver.load(std::memory_order_acquire))
        observer(report);
}

void SetSystemExceptionObserverForTesting(YSystemExceptionObserver observer) {
    g_systemExceptionObserver.store(observer, std::memory_order_release);
}

void ReportUnexpectedException(const YString& context) noexcept {
    try {
        static constexpr char kPrefix[] = "SYSTEM EXCEPTION! ";
        const int32_t prefixLength = ytext::LengthOf(kPrefix);
        YString report;
        report.Reserve(prefixLength + context.GetLength());
        char16_t* text = report.GetWritableText();
        ytext::Widen(text, kPrefix, prefixLength);
        // The context may hold 8-bit or 16-bit characters; the generic visitor widens either into
        // the 16-bit buffer, behind the prefix.
        context.VisitText([&](const auto* chars, int32_t length) {
            for (int32_t i = 0; i < length; ++i) text[prefixLength + i] = chars[i];
        });
        report.SetLength(prefixLength + context.GetLength());
        ReportSystemException(report);
    } catch (...) {
        // Out of memory while reporting: the report is lost, the entry point goes on.
    }
}
