#pragma once

#include "core/text/YString.h"

#include <cstdint>

// The process-wide settings of the network client. Streams read them when they connect, so a
// change applies to the next connection.
class YNetworkSettings {
public:
    static constexpr int32_t kDefaultTimeoutMs = 60000;

    // How long a connect, and each read or write on a connection, may wait before it gives up
    // with a YException of code 512, so a dead server never hangs a worker or the start-up.
    // 0 or less waits without limit.
    static int32_t GetTimeoutMs();
    static void SetTimeoutMs(int32_t milliseconds);

    // A PEM file of the certificates that https servers are verified against; empty uses the
    // system's trusted certificates.
    static YString GetTrustStore();
    static void SetTrustStore(const YString& path);

    // The host of the maker's web server, where the server addresses start.
    static YString GetDefaultServerAddress();
    static void SetDefaultServerAddress(const YString& host);
};
