#pragma once

// The system's network services, started with the library before the first socket stream is used
// and stopped after the last one is gone. On this platform there is nothing to start, but a
// failed start still stops the library with its message.

// Throws "WinSock could not be initialized." (code 512) when the services cannot start.
void StartNetworkServices();
void StopNetworkServices() noexcept;
