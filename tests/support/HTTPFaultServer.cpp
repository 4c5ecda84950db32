/*
 * Runs one thread that waits for a client, accepts it, reads the request head, records it and
 * hands the connection to the handler, then closes the socket. The stop flag ends the waits made
 * through WaitReadable, while the request list is shared with the test under the lock. The handler
 * runs on the server's thread, so it must return before the next client is served or the
 * destructor can finish.
 */
#include "support/HTTPFaultServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Waits for the socket to become readable while the server runs; false when it stops.
bool WaitReadable(int socket, const std::atomic<bool>& stopping) {
    // The short poll timeout brings the loop back to the flag, so a stop is noticed within about
    // 20 ms; an interrupted poll is simply repeated.
    while (!stopping.load()) {
        pollfd waiting{socket, POLLIN, 0};
        const int ready = poll(&waiting, 1, 20);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
    return false;
}

} // namespace

bool HTTPFaultServer::Connection::ReadHead() {
    char buffer[4096];
    for (;;) {
        const std::size_t end = m_head.find("\n\n");
        const std::size_t endCrLf = m_head.find("\r\n\r\n");
        // npos is the largest value, so the minimum picks whichever empty line comes first. "GET /
        // HTTP/1.1\r\n\r\nabc" has its match at 14 and is cut at 18, leaving "abc" as extra.
        const std::size_t cut = std::min(end == std::string::npos ? end : end + 2,
                                          endCrLf == std::string::npos ? endCrLf : endCrLf + 4);
        if (cut != std::string::npos) {
            m_extra = m_head.substr(cut);
            m_head.resize(cut);
            return true;
        }
        const ssize_t received = recv(m_socket, buffer, sizeof(buffer), 0);
        if (received <= 0) return false;
        m_head.append(buffer, static_cast<std::size_t>(received));
    }
}

std::string HTTPFaultServer::Connection::ReadBytes(std::size_t count) {
    // Bytes that arrived together with the head come first, or the body would lose its start.
    std::string bytes = m_extra.substr(0, count);
    m_extra.erase(0, bytes.size());
    char buffer[4096];
    while (bytes.size() < count) {
        const ssize_t received = recv(m_socket, buffer, std::min(sizeof(buffer), count - bytes.size()), 0);
        if (received <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(received));
    }
    return bytes;
}

void HTTPFaultServer::Connection::Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a client that has closed would raise SIGPIPE and end
        // the test process.
        const ssize_t result = send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (result <= 0) return;
        sent += static_cast<std::size_t>(result);
    }
}

void HTTPFaultServer::Connection::WaitForClose(const std::atomic<bool>& stopping) {
    char buffer[4096];
    while (WaitReadable(m_socket, stopping))
        if (recv(m_socket, buffer, sizeof(buffer), 0) <= 0) return;
}

HTTPFaultServer::HTTPFaultServer(Handler handler) : m_handler(std::move(handler)) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    // The port in the address is zero, so the system picks a free one and getsockname reads it
    // back.
    if (bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(m_listener);
        throw std::runtime_error("the fault server cannot listen");
    }
    m_port = ntohs(address.sin_port);
    // Started last, since Serve uses the listener and the handler.
    m_thread = std::thread([this] { Serve(); });
}

HTTPFaultServer::~HTTPFaultServer() {
    m_stopping.store(true);
    // The join comes before the close because the thread still polls the listener until it sees
    // the flag.
    m_thread.join();
    close(m_listener);
}

std::string HTTPFaultServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> HTTPFaultServer::Requests() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

void HTTPFaultServer::Serve() {
    // The index also advances for a failed accept or a client that leaves before its head is
    // complete, so it can run ahead of the recorded requests.
    for (int32_t index = 0; WaitReadable(m_listener, m_stopping); ++index) {
        const int socket = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) continue;
        Connection connection(socket);
        if (connection.ReadHead()) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_requests.push_back(connection.GetHead());
            }
            // Called after the lock is released, so the handler may call Requests and finds its
            // own head there.
            m_handler(connection, index);
        }
        close(socket);
    }
}
