/*
 * Wraps the system's IPv4 TCP client calls and name look-ups, so that callers get byte counts and
 * kSocket codes instead of errno. A connection runs from CreateTcpSocket through ConnectSocket to
 * SendSome and ReceiveSome, and ends with CloseSocket. ConnectSocket also sets the limits that
 * later transfers run into, and their expiry comes back as kSocketTimedOut. The socket itself
 * holds that state; the one variable shared here is the switch that makes StartNetworking fail.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<bool> g_startFails{false};

// A single call moves less than 2 GiB, as the callers' buffers are far smaller.
size_t ClampCount(int64_t count) { return static_cast<size_t>(count > INT_MAX ? INT_MAX : count); }

// A zero timeval means no limit to the system, so a timeoutMs of 0 or less lets transfers block
// for good. 2500 ms becomes 2 s and 500000 us, since tv_usec must stay below a million.
void SetTimeouts(SocketHandle socket, int32_t timeoutMs) {
    timeval limit{};
    if (timeoutMs > 0) {
        limit.tv_sec = timeoutMs / 1000;
        limit.tv_usec = (timeoutMs % 1000) * 1000;
    }
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

// Reads errno, so nothing may come between the failed call and this one. On a blocking socket
// EAGAIN means that the limit from SetTimeouts ran out.
int64_t ResultOfFailure() {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return kSocketTimedOut;
    return kSocketFailed;
}

// One receive call with the flags (EINTR retried).
int64_t SocketReceive(SocketHandle socket, void* buffer, int64_t count, int flags) {
    for (;;) {
        const ssize_t received = recv(socket, buffer, ClampCount(count), flags);
        if (received > 0) return received;
        // A request for 0 bytes ends here too, so only a positive count tells that the peer has
        // finished.
        if (received == 0) return kSocketClosed;
        if (errno != EINTR) return ResultOfFailure();
    }
}

} // namespace

bool StartNetworking() { return !g_startFails.load(); }

void StopNetworking() {}

void SetNetworkingStartFailsForTest(bool fails) { g_startFails.store(fails); }

uint32_t ParseDottedAddress(const char* text) { return inet_addr(text); }

bool GetLocalHostName(std::string& name) {
    char buffer[256];
    if (gethostname(buffer, sizeof(buffer)) != 0) return false;
    // POSIX leaves open whether a name cut to fit the buffer is terminated.
    buffer[sizeof(buffer) - 1] = 0;
    name = buffer;
    return true;
}

bool ResolveHostName(const char* name, uint32_t& address, std::string& officialName) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type the list would repeat each address for every type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    int result;
    do {
        result = getaddrinfo(name, nullptr, &hints, &list);
    } while (result == EAI_SYSTEM && errno == EINTR);
    if (result != 0 || list == nullptr) return false;
    // The AF_INET hint makes this cast valid, and s_addr is already in network byte order.
    address = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
    // The official name is set only in the first entry, and must be copied before the list is
    // freed.
    officialName = list->ai_canonname ? list->ai_canonname : "";
    freeaddrinfo(list);
    return true;
}

std::string ReverseLookup(uint32_t address) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_addr.s_addr = address;
    char host[NI_MAXHOST];
    // NI_NAMEREQD turns a missing name into an error; otherwise the address would come back as
    // dotted text.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress), host,
                    sizeof(host), nullptr, 0, NI_NAMEREQD) != 0)
        return std::string();
    return host;
}

bool GetTcpProtocolNumber(int& protocol) {
    protoent entry{};
    protoent* found = nullptr;
    char buffer[1024];
    if (getprotobyname_r("tcp", &entry, buffer, sizeof(buffer), &found) != 0 || found == nullptr) {
        // A machine without /etc/protocols still speaks TCP.
        protocol = IPPROTO_TCP;
        return true;
    }
    protocol = found->p_proto;
    return true;
}

SocketHandle CreateTcpSocket(int protocol) {
    // SOCK_CLOEXEC keeps the connection from leaking into programs that the process starts.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, protocol);
    return socket < 0 ? kInvalidSocket : socket;
}

void CloseSocket(SocketHandle socket) noexcept {
    if (socket != kInvalidSocket) close(socket);
}

int ConnectSocket(SocketHandle socket, uint32_t address, uint16_t port, int32_t timeoutMs) {
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = address;

    // The connection is made without blocking so that a silent peer cannot hold the caller
    // longer than the time-out; afterwards the socket blocks again.
    const int flags = fcntl(socket, F_GETFL);
    if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0) return static_cast<int>(kSocketFailed);
    int result = connect(socket, reinterpret_cast<const sockaddr*>(&server), sizeof(server));
    // An interrupted connect goes on in the background, so it is waited for like one in progress;
    // a second connect call would fail with EALREADY.
    if (result != 0 && (errno == EINPROGRESS || errno == EINTR)) {
        pollfd waiting{socket, POLLOUT, 0};
        int ready;
        do {
            ready = poll(&waiting, 1, timeoutMs > 0 ? timeoutMs : -1);
        } while (ready < 0 && errno == EINTR);
        // The socket is not closed here or on failure; it stays the caller's to close.
        if (ready == 0) {
            fcntl(socket, F_SETFL, flags);
            return static_cast<int>(kSocketTimedOut);
        }
        int error = 0;
        socklen_t size = sizeof(error);
        // poll reports a refused connection as ready as well, so only SO_ERROR tells success from
        // failure.
        result = (ready > 0 && getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) ? 0 : -1;
    }
    fcntl(socket, F_SETFL, flags);
    if (result != 0) return static_cast<int>(kSocketFailed);
    SetTimeouts(socket, timeoutMs);
    return 0;
}

int64_t SendSome(SocketHandle socket, const void* data, int64_t count) {
    for (;;) {
        const ssize_t sent = send(socket, data, ClampCount(count), MSG_NOSIGNAL);
        if (sent > 0) return sent;
        if (sent == 0) return kSocketClosed;
        // EPIPE arrives here as an error because MSG_NOSIGNAL holds back the signal that would end
        // the process.
        if (errno != EINTR) return errno == EPIPE || errno == ECONNRESET ? kSocketClosed : ResultOfFailure();
    }
}

int64_t ReceiveSome(SocketHandle socket, void* buffer, int64_t count) { return SocketReceive(socket, buffer, count, 0); }

int64_t PeekSome(SocketHandle socket, void* buffer, int64_t count) { return SocketReceive(socket, buffer, count, MSG_PEEK); }

} // namespace platform
