#pragma once

#include "platform/Socket.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A TLS client session over a connected socket: the server's certificate chain is verified
// against a trust store and its name against the host the caller meant to reach. The socket
// stays the caller's; the session only reads and writes through it.
class TlsSession {
public:
    TlsSession();
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // Runs the handshake. trustFile names a PEM file of trusted certificates; empty means the
    // system's store. host is a name or a dotted address. False with a readable reason when the
    // handshake fails or the peer cannot be verified.
    bool Start(SocketHandle socket, const std::string& host, const std::string& trustFile, std::string& error);
    // As SendSome and ReceiveSome of Socket.h, through the session.
    int64_t SendSome(const void* data, int64_t count);
    int64_t ReceiveSome(void* buffer, int64_t count);
    // Tells the peer that no more data follow; failures are ignored.
    void Shutdown() noexcept;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform
