/*
 * Checks that a guard pairs one Lock with one Unlock of the same mode, and what happens when the
 * lock is null, refused or left through an exception. RecordingLock stands in for a real lock and
 * logs its calls as text, so the order and the arguments can be compared as a whole. The later
 * tests cover the real critical section across threads, the copying of exceptions, and RunGuarded,
 * whose reports travel through an observer into g_reports.
 */
#include "core/YLockGuard.h"

#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A lock that records how it is driven and answers Lock as told.
class RecordingLock final : public YLock {
public:
    explicit RecordingLock(bool grants) : m_grants(grants) {}
    bool Lock(bool wait, int32_t mode, int32_t reserved) override {
        calls.push_back("Lock " + std::to_string(wait) + " " + std::to_string(mode) + " " +
                        std::to_string(reserved));
        return m_grants;
    }
    void Unlock(int32_t mode) override { calls.push_back("Unlock " + std::to_string(mode)); }

    // One entry per call in the order made: "Lock wait mode reserved" or "Unlock mode", with wait
    // written as 0 or 1.
    std::vector<std::string> calls;

private:
    bool m_grants;
};

TEST(YLockGuard, NullLockHoldsNothing) {
    RecordingLock outer(true);
    {
        YLockGuard held(&outer, true, 1);
        EXPECT_NO_THROW({ YLockGuard none(nullptr, false, 7); });
    }
    // The null guard neither took nor released anything of the lock held around it.
    EXPECT_EQ(outer.calls, (std::vector<std::string>{"Lock 1 1 0", "Unlock 1"}));
}

// Both ways of taking the lock are driven one after the other. LockOrThrow hands its guard back by
// value, and the log shows that this still gives one Unlock, not two.
TEST(YLockGuard, TakesAndReleasesWithTheSameMode) {
    RecordingLock lock(true);
    {
        YLockGuard guard(&lock, false, 3);
        EXPECT_EQ(lock.calls, std::vector<std::string>{"Lock 0 3 0"});
    }
    { YLockGuard guard = YLockGuard::LockOrThrow(lock, true, 5); }
    EXPECT_EQ(lock.calls, (std::vector<std::string>{"Lock 0 3 0", "Unlock 3", "Lock 1 5 0", "Unlock 5"}));
}

// A refusal throws out of the constructor, so no guard exists whose destructor could call Unlock.
// The log therefore holds two Lock entries, one for each form, and nothing else.
TEST(YLockGuard, RefusedLockThrowsAndIsNotUnlocked) {
    RecordingLock lock(false);
    for (bool orThrowForm : {false, true}) {
        try {
            if (orThrowForm)
                YLockGuard guard = YLockGuard::LockOrThrow(lock, false, 1);
            else
                YLockGuard guard(&lock, false, 1);
            FAIL() << "no exception";
        } catch (const YException& e) {
            EXPECT_EQ(Text(e.GetMessage()), u"Could not acquire lock.");
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_TRUE(e.GetFirstText().IsEmpty());
        }
    }
    EXPECT_EQ(lock.calls, (std::vector<std::string>{"Lock 0 1 0", "Lock 0 1 0"}));
}

TEST(YLockGuard, LeavingByAnExceptionStillUnlocks) {
    RecordingLock lock(true);
    EXPECT_THROW(
        {
            YLockGuard guard(&lock, true, 2);
            throw YException("boom", 256);
        },
        YException);
    EXPECT_EQ(lock.calls, (std::vector<std::string>{"Lock 1 2 0", "Unlock 2"}));
}

// constinit makes the compiler reject any run-time initialisation, so the section is usable before
// other globals are constructed.
constinit YCriticalSection g_section;

TEST(YCriticalSection, RecursiveForItsOwnerTriedByOthers) {
    YLockGuard outer(&g_section, true, 0);
    YLockGuard inner(&g_section, false, 0); // the owner may take it again without waiting
    // Starts as true so that only a refusal written by the thread can satisfy the check below.
    bool otherTook = true;
    // The attempt must come from another thread, since the owner would succeed, and must not wait,
    // since outer stays held and join would never return. The join also makes the result safe to
    // read.
    std::thread([&] { otherTook = g_section.Lock(false, 0, 0); }).join();
    EXPECT_FALSE(otherTook);
}

TEST(YException, CopiesKeepTextsAndCode) {
    YException original(YString("first"), Letters(80), 513);
    YException copy = original;
    EXPECT_EQ(Text(copy.GetFirstText()), u"first");
    EXPECT_EQ(Text(copy.GetMessage()), Text(Letters(80)));
    EXPECT_EQ(copy.GetCode(), 513);
    // Two holders, the original and the copy, share one text buffer.
    EXPECT_EQ(original.GetMessage().GetReferenceCount(), 2);
}

// A global, because the observer below is a lambda without captures and has nowhere else to put
// its reports.
std::vector<std::u16string> g_reports;

// Empties g_reports and installs the observer for its own lifetime; the destructor removes it so
// that later tests do not add to the list.
class ReportCapture {
public:
    ReportCapture() {
        g_reports.clear();
        SetSystemExceptionObserverForTesting(
            [](const YString& report) { g_reports.push_back(Text(report)); });
    }
    ~ReportCapture() { SetSystemExceptionObserverForTesting(nullptr); }
};

// Of the four handlers, the YException leaves no trace, the runtime_error and the thrown int give
// one report each, and the last returns normally. The counter reaches 4 only if RunGuarded lets
// nothing escape.
TEST(RunGuarded, SwallowsYExceptionsAndReportsOthers) {
    ReportCapture capture;
    int handlersRun = 0;
    const YString context = "YEvent::ExecutePendingEvent";
    const std::vector<void (*)()> handlers = {
        [] { throw YException("expected", 0); },
        [] { throw std::runtime_error("unexpected"); },
        [] { throw 42; },
        [] {},
    };
    for (auto handler : handlers) {
        RunGuarded(context, handler);
        ++handlersRun;
    }
    EXPECT_EQ(handlersRun, 4);
    EXPECT_EQ(g_reports, (std::vector<std::u16string>{u"SYSTEM EXCEPTION! YEvent::ExecutePendingEvent",
                                                      u"SYSTEM EXCEPTION! YEvent::ExecutePendingEvent"}));
}

} // namespace
