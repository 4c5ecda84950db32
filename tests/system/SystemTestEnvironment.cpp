#include "system/events/YEventLock.h"

#include <gtest/gtest.h>

namespace {

// The tests run threads, as a started system does, so the event lock is in use throughout.
class ThreadsActiveEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { SetThreadsActive(true); }
    void TearDown() override { SetThreadsActive(false); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ThreadsActiveEnvironment);

} // namespace
