#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Blocking IPv4 TCP client sockets and host look-up. Addresses are 32-bit IPv4 addresses in
// network byte order (first octet in the lowest-addressed byte); ports are in host byte order.

using SocketHandle = int;
inline constexpr SocketHandle kInvalidSocket = -1;

// Outcomes of the transfer calls besides a positive byte count.
inline constexpr int64_t kSocketClosed = 0;    // the peer ended the connection
inline constexpr int64_t kSocketFailed = -1;   // any other failure of the connection
inline constexpr int64_t kSocketTimedOut = -2; // nothing moved within the time-out

// The system's networking needs no start or stop here; the start can be made to fail for the
// test of its caller's message.
bool StartNetworking();
void StopNetworking();
void SetNetworkingStartFailsForTest(bool fails);

// The dotted text as an address; 0xFFFFFFFF (also the answer for "255.255.255.255") when the
// text is no dotted IPv4 address.
uint32_t ParseDottedAddress(const char* text);
// False when the system cannot tell the local machine's name.
bool GetLocalHostName(std::string& name);
// The first IPv4 address of a host name (UTF-8) and its official name (empty when the system
// gives none); false when the name does not resolve.
bool ResolveHostName(const char* name, uint32_t& address, std::string& officialName);
// The name that the reverse look-up gives for the address, empty when there is none.
std::string ReverseLookup(uint32_t address);

// The protocol number of "tcp"; false when the system's protocol table has no entry.
bool GetTcpProtocolNumber(int& protocol);
// A new blocking IPv4 stream socket, or kInvalidSocket.
SocketHandle CreateTcpSocket(int protocol);
void CloseSocket(SocketHandle socket) noexcept;

// Connects within timeoutMs (0 or less: no limit) and leaves the socket blocking, with every
// later send and receive limited to the same time-out. 0 on success, kSocketFailed or
// kSocketTimedOut.
int ConnectSocket(SocketHandle socket, uint32_t address, uint16_t port, int32_t timeoutMs);

// One send or receive call (EINTR retried, no SIGPIPE): the bytes moved, kSocketClosed,
// kSocketFailed or kSocketTimedOut.
int64_t SendSome(SocketHandle socket, const void* data, int64_t count);
int64_t ReceiveSome(SocketHandle socket, void* buffer, int64_t count);
// The same, but the bytes stay in the socket for the next receive (MSG_PEEK).
int64_t PeekSome(SocketHandle socket, void* buffer, int64_t count);

} // namespace platform
