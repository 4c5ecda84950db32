#pragma once

#include "platform/Socket.h"
#include "core/streams/YStream.h"
#include "net/YNetAddress.h"

#include <cstdint>
#include <memory>

namespace platform {
class TlsSession;
}

// A stream over one blocking TCP socket. Write sends every byte or throws; Read waits until the
// whole count has come or the connection has ended. Reads and writes give up after the network
// time-out (YNetworkSettings) with a YException of code 512. When a TLS session has been started
// on the socket, the bytes go through it.
class YSocketStream : public YStream {
public:
    YSocketStream();
    // Closes the socket.
    ~YSocketStream() override;

    // Closes a socket the stream still holds, creates a new one and fills in the local name.
    void Create();
    // Throws "The network socket stream has not been initialized." (code 512) without a socket.
    void CheckOpen() const;
    // Closes the socket, when there is one; never throws and may be called again.
    void Close() noexcept;
    bool HasSocket() const { return m_socket != platform::kInvalidSocket; }

    void Write(const void* data, int64_t count) override;
    // The count once all has come; fewer when the connection ended after some bytes; -1 when it
    // had ended before the first. Never throws on a broken connection.
    int64_t Read(void* buffer, int64_t count) override;
    // Reads what has come, up to count bytes but never past the first byte equal to one of the two
    // delimiters (which is read with them): what follows stays in the connection for the next
    // read. Waits for the first byte only; -1 when the connection had ended before it. A line
    // costs a look and a receive, not a receive per byte (through TLS: a byte at a time). A stream
    // that serves its bytes from elsewhere overrides it along with Read.
    virtual int64_t ReadThrough(void* buffer, int64_t count, uint8_t delimiter, uint8_t otherDelimiter);
    bool IsOpen() override { return true; }

    const YNetAddress& GetLocalAddress() const { return m_localAddress; }

protected:
    platform::SocketHandle GetSocket() const { return m_socket; }
    int32_t GetTimeoutMs() const { return m_timeoutMs; }
    // Runs a TLS handshake over the connected socket, verifying the certificate for host
    // against the trust store setting. Throws (code 512) when the peer cannot be verified.
    void StartTls(const YString& host);
    bool IsSecure() const { return m_tls != nullptr; }

private:
    int64_t SendSome(const void* data, int64_t count);
    int64_t ReceiveSome(void* buffer, int64_t count);

    YNetAddress m_localAddress;
    platform::SocketHandle m_socket = platform::kInvalidSocket;
    int m_protocol = 0;
    int32_t m_timeoutMs = 0;
    std::unique_ptr<platform::TlsSession> m_tls;
};

// A client connection to one server.
class YTCPClientStream : public YSocketStream {
public:
    YTCPClientStream() = default;
    ~YTCPClientStream() override;

    // Connects to the server record's address; a port of 0 keeps the port stored there. Throws
    // "Could not connect to a TCP server (host {0}, port {1}, code {2})." or, when the server
    // does not answer within the time-out, "Could not connect to a TCP server within the time
    // limit (host {0}, port {1})." (both code 512).
    void Connect(uint16_t port);

    YNetAddress& GetServerAddress() { return m_serverAddress; }
    const YNetAddress& GetServerAddress() const { return m_serverAddress; }

private:
    YNetAddress m_serverAddress;
};
