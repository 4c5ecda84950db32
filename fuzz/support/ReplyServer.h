/*
 * Plays a canned HTTP server for the code under test. The constructor opens the listener and
 * starts a thread, which takes each accepted connection through reading the request, copying the
 * stored reply, sending it, draining and closing. The owner's thread and the serving thread share
 * the reply text under a mutex, and an atomic stop flag. Set the reply before the client connects,
 * since a connection takes whatever is stored once its request has been read.
 */
#pragma once

// A loopback server for the fuzz targets of replies: each connection gets the request read (head,
// then a body of its "Content-Length") and the reply bytes set last, then the connection closes.
// Bound to 127.0.0.1 on a port of the system's choosing; one connection at a time.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace fuzzsupport {

class ReplyServer {
public:
    ReplyServer() {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        if (m_listener < 0) std::abort();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_listener, 8) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        // getsockname has replaced the zero port in the address with the one really bound, in
        // network byte order.
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~ReplyServer() {
        // The flag is set before the shutdown, so that the accept it wakes finds the loop's end.
        // The descriptor is closed only after the join, so the thread can't call accept on a
        // number the system has given out again.
        m_stop = true;
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }
    ReplyServer(const ReplyServer&) = delete;
    ReplyServer& operator=(const ReplyServer&) = delete;

    uint16_t Port() const { return m_port; }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    void SetReply(std::string reply) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_reply = std::move(reply);
    }

private:
    void Serve() {
        while (!m_stop) {
            const int connection = accept(m_listener, nullptr, nullptr);
            if (connection < 0) continue;
            ReadRequest(connection);
            std::string reply;
            {
                // Copied under the lock and sent without it, so a slow client doesn't hold up
                // SetReply.
                std::lock_guard<std::mutex> lock(m_lock);
                reply = m_reply;
            }
            for (size_t sent = 0; sent < reply.size();) {
                // send may take only part: after 4000 of 10000 bytes the next turn starts at
                // offset 4000. MSG_NOSIGNAL turns a client that has gone into an error here
                // instead of a SIGPIPE that would end the process.
                const ssize_t n = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            // Closes only the sending half: the client sees the end of the reply while its
            // remaining bytes can still be read.
            shutdown(connection, SHUT_WR);
            // Drain what the client still sends so the close is orderly, not a reset.
            char rest[4096];
            while (Wait(connection) && recv(connection, rest, sizeof rest, 0) > 0) {
            }
            close(connection);
        }
    }
    // Whether the socket has something to read within a second.
    static bool Wait(int socket) {
        pollfd entry{socket, POLLIN, 0};
        return poll(&entry, 1, 1000) > 0;
    }
    static void ReadRequest(int connection) {
        std::string request;
        char piece[4096];
        size_t headEnd = std::string::npos;
        while (headEnd == std::string::npos && Wait(connection)) {
            const ssize_t n = recv(connection, piece, sizeof piece, 0);
            if (n <= 0) return;
            request.append(piece, static_cast<size_t>(n));
            // The whole text is searched after each piece, so a blank line split between two reads
            // is still found.
            headEnd = request.find("\r\n\r\n");
            // Moves headEnd past the blank line: in "GET / HTTP/1.1\r\n\r\n" the match is at 14,
            // so the body starts at 18.
            if (headEnd == std::string::npos && (headEnd = request.find("\n\n")) != std::string::npos) headEnd += 2;
            else if (headEnd != std::string::npos) headEnd += 4;
        }
        if (headEnd == std::string::npos) return;
        size_t body = 0;
        for (const char* name : {"Content-Length:", "Content-length:", "content-length:"}) {
            const size_t at = request.find(name);
            // A match inside the body doesn't count. strtoul skips the space after the colon and
            // gives 0 when no digits follow.
            if (at != std::string::npos && at < headEnd) body = std::strtoul(request.c_str() + at + std::strlen(name), nullptr, 10);
        }
        // Part of the body may have come with the head; only the remainder is waited for.
        size_t have = request.size() - headEnd;
        while (have < body && Wait(connection)) {
            const ssize_t n = recv(connection, piece, sizeof piece, 0);
            if (n <= 0) return;
            have += static_cast<size_t>(n);
        }
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::string m_reply;
    std::thread m_thread;
};

} // namespace fuzzsupport
