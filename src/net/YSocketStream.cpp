/*
 * Carries bytes over a TCP socket, either directly or through a TLS session started on it. Create
 * must come first, then Connect, then StartTls if the connection is to be secure; after that
 * Write, Read and ReadThrough can run. SendSome and ReceiveSome pick the path by whether m_tls is
 * set, so the loops above them serve both. A time-out becomes an exception, while a connection
 * that ends is an exception for writing but a short count or -1 for reading.
 */
#include "net/YSocketStream.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "core/format/YFormatter.h"
#include "platform/tls/TlsSession.h"
#include "net/YNetworkSettings.h"

#include <string>

namespace {

[[noreturn]] void ThrowTimedOut() {
    throw YException("The server did not answer within the time limit.", YErrorCode::Network);
}

std::string ToUtf8(const YString& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize()));
}

} // namespace

// Defined here because destroying the unique_ptr member needs the complete TlsSession type, which
// the header only declares.
YSocketStream::YSocketStream() = default;

YSocketStream::~YSocketStream() { Close(); }

void YSocketStream::Create() {
    Close();
    int protocol = 0;
    if (!platform::GetTcpProtocolNumber(protocol))
        throw YException("Could not retrieve TCP protocol info.", YErrorCode::Network);
    m_protocol = protocol;
    m_socket = platform::CreateTcpSocket(protocol);
    if (m_socket == platform::kInvalidSocket)
        throw YException("Could not create TCP socket.", YErrorCode::Network);
    // The limit is taken once per socket: a later SetTimeoutMs reaches this stream only after
    // another Create.
    m_timeoutMs = YNetworkSettings::GetTimeoutMs();
    m_localAddress.SetLocalHostName();
}

void YSocketStream::CheckOpen() const {
    if (!HasSocket())
        throw YException("The network socket stream has not been initialized.", YErrorCode::Network);
}

void YSocketStream::Close() noexcept {
    // The session shuts down first, while the socket beneath it is still open.
    if (m_tls) {
        m_tls->Shutdown();
        m_tls.reset();
    }
    if (m_socket == platform::kInvalidSocket) return;
    platform::CloseSocket(m_socket);
    m_socket = platform::kInvalidSocket;
}

void YSocketStream::StartTls(const YString& host) {
    CheckOpen();
    auto session = std::make_unique<platform::TlsSession>();
    std::string reason;
    if (!session->Start(m_socket, ToUtf8(host), ToUtf8(YNetworkSettings::GetTrustStore()), reason))
        throw YException(YFormatter("Could not establish a secure connection to \"{0}\" ({1}).")
                             .AddText(host)
                             .AddText(YString::FromCString(reason.c_str())),
                         YErrorCode::Network);
    // Stored only after a successful handshake; on failure the throw destroys the local session.
    m_tls = std::move(session);
}

int64_t YSocketStream::SendSome(const void* data, int64_t count) {
    return m_tls ? m_tls->SendSome(data, count) : platform::SendSome(m_socket, data, count);
}

int64_t YSocketStream::ReceiveSome(void* buffer, int64_t count) {
    return m_tls ? m_tls->ReceiveSome(buffer, count) : platform::ReceiveSome(m_socket, buffer, count);
}

void YSocketStream::Write(const void* data, int64_t count) {
    if (!HasSocket()) throw YException("Could not write to socket stream.", YErrorCode::Network);
    const auto* bytes = static_cast<const uint8_t*>(data);
    int64_t sent = 0;
    // One call may take only part: with 1000 bytes and 600 accepted, the next round offers the
    // remaining 400 from offset 600.
    while (sent < count) {
        const int64_t result = SendSome(bytes + sent, count - sent);
        if (result > 0) {
            sent += result;
            continue;
        }
        if (result == platform::kSocketTimedOut) ThrowTimedOut();
        if (sent == 0)
            throw YException("All data were not sent before target disconnected.", YErrorCode::Network);
        throw YException("Not all data have been sent.", YErrorCode::Network);
    }
}

int64_t YSocketStream::Read(void* buffer, int64_t count) {
    CheckOpen();
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t received = 0;
    while (received < count) {
        const int64_t result = ReceiveSome(bytes + received, count - received);
        if (result > 0) {
            received += result;
            continue;
        }
        // A peer that stops sending without closing would otherwise hold the caller for good.
        if (result == platform::kSocketTimedOut) ThrowTimedOut();
        // Asked for 10 bytes, a connection that ends after 4 gives 4, and one that ends before any
        // gives -1.
        return received > 0 ? received : -1;
    }
    return count;
}

int64_t YSocketStream::ReadThrough(void* buffer, int64_t count, uint8_t delimiter, uint8_t otherDelimiter) {
    CheckOpen();
    // Answered before the peek, because a peek result of 0 is taken below as the end of the
    // connection.
    if (count <= 0) return 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    // A TLS session's records cannot be looked into without taking them.
    if (m_tls) return Read(bytes, 1);
    const int64_t seen = platform::PeekSome(m_socket, bytes, count);
    if (seen <= 0) {
        if (seen == platform::kSocketTimedOut) ThrowTimedOut();
        return -1;
    }
    // Peeking "ab\ncdefg" with a line feed as delimiter stops at end = 2, so 3 bytes are received
    // and "cdefg" stays in the socket; without a delimiter all 8 bytes seen are taken.
    int64_t end = 0;
    while (end < seen && bytes[end] != delimiter && bytes[end] != otherDelimiter) ++end;
    // The bytes looked at are there: the receive takes exactly those up to the delimiter.
    return Read(bytes, end < seen ? end + 1 : seen);
}

YTCPClientStream::~YTCPClientStream() = default;

void YTCPClientStream::Connect(uint16_t port) {
    // A non-zero port is stored in the record, so it also serves later calls with 0, and it stays
    // even if the connect fails.
    if (port != 0) m_serverAddress.port = port;
    CheckOpen();
    const int result =
        platform::ConnectSocket(GetSocket(), m_serverAddress.address, m_serverAddress.port, GetTimeoutMs());
    if (result == platform::kSocketTimedOut)
        throw YException(
            YFormatter("Could not connect to a TCP server within the time limit (host {0}, port {1}).")
                .AddText(FormatIPv4Address(m_serverAddress.address))
                .AddUnsigned(m_serverAddress.port),
            YErrorCode::Network);
    if (result != 0)
        throw YException(YFormatter("Could not connect to a TCP server (host {0}, port {1}, code {2}).")
                             .AddText(FormatIPv4Address(m_serverAddress.address))
                             .AddUnsigned(m_serverAddress.port)
                             .AddInteger(-1),
                         YErrorCode::Network);
}
