/*
 * Wraps the platform layer's networking start and stop, turning a failed start into a YException.
 */
#include "system/module/YNetworkServices.h"

#include "core/YException.h"
#include "platform/Socket.h"

void StartNetworkServices() {
    if (!platform::StartNetworking())
        throw YException("WinSock could not be initialized.", YErrorCode::Network);
}

void StopNetworkServices() noexcept { platform::StopNetworking(); }
