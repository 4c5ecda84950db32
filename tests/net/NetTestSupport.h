#pragma once

#include "xml/XMLTestSupport.h"
#include "core/YException.h"
#include "net/YNetworkSettings.h"
#include "core/streams/YStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

// Sets the network time-out for one test and restores it afterwards. Tests keep it short, so a
// fault that would hang fails within seconds instead.
class NetworkTimeoutScope {
public:
    explicit NetworkTimeoutScope(int32_t milliseconds) : m_previous(YNetworkSettings::GetTimeoutMs()) {
        YNetworkSettings::SetTimeoutMs(milliseconds);
    }
    ~NetworkTimeoutScope() { YNetworkSettings::SetTimeoutMs(m_previous); }

private:
    int32_t m_previous;
};

// The message and code of the YException that the call throws; "no exception" when it returns.
inline std::string ThrownMessage(const std::function<void()>& call, int32_t* code = nullptr) {
    try {
        call();
    } catch (const YException& failure) {
        if (code) *code = failure.GetCode();
        return Utf8(failure.GetMessage());
    }
    return "no exception";
}

// The rest of a stream, read in 64 KiB pieces until a short one, as the downloads read a body.
inline std::string ReadToEnd(YStream& stream) {
    std::string bytes;
    char piece[65536];
    for (;;) {
        const int64_t read = stream.Read(piece, sizeof(piece));
        if (read > 0) bytes.append(piece, static_cast<std::size_t>(read));
        if (read < static_cast<int64_t>(sizeof(piece))) return bytes;
    }
}

// Bytes that no text compression or line handling would leave alone.
inline std::string PatternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}
