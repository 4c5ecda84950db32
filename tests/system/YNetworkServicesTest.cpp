/*
 * Checks that starting network services works normally and that a start the platform layer is told
 * to refuse throws a YException with its message and code 512, then turns the forced refusal off
 * again.
 */
#include "core/YException.h"
#include "platform/Socket.h"
#include "system/module/YNetworkServices.h"

#include <gtest/gtest.h>

namespace {

TEST(YNetworkServices, StartSucceedsAndAFailedStartKeepsItsMessage) {
    EXPECT_NO_THROW(StartNetworkServices());
    StopNetworkServices();

    platform::SetNetworkingStartFailsForTest(true);
    try {
        StartNetworkServices();
        ADD_FAILURE() << "no exception";
    } catch (const YException& failure) {
        EXPECT_EQ(failure.GetMessage().CompareNoCase("WinSock could not be initialized."), 0);
        EXPECT_EQ(failure.GetCode(), 512);
    }
    platform::SetNetworkingStartFailsForTest(false);
}

} // namespace
