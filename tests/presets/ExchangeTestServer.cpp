/*
 * Plays the exchange's server side over plain sockets on a background thread. The constructor
 * binds, listens and starts Serve, which takes connections one after another: it reads a request,
 * splits its body into decoded fields, records it and sends the current reply. The test's thread
 * and the server thread share the reply and the recorded requests, both guarded by m_lock, so a
 * test sets the reply before it triggers a request. Serve ends when ten seconds pass without a
 * connection or when the listener is shut down.
 */
#include "ExchangeTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace presettest {

namespace {

// Undoes form encoding, so "a%2Bb+c" becomes "a+b c". A '%' with fewer than two characters after
// it is kept as it is.
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace

// The first field of that name wins; "<missing>" lets a test tell an absent field from an empty
// one.
std::string ExchangeTestServer::Request::Field(const std::string& name) const {
    for (const auto& field : fields)
        if (field.first == name) return field.second;
    return "<missing>";
}

ExchangeTestServer::ExchangeTestServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port number makes the system pick a free port, which getsockname reads back for
    // Port().
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 8);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last: the socket already listens, so a client that connects before the first poll
    // waits in the queue.
    m_thread = std::thread([this] { Serve(); });
}

ExchangeTestServer::~ExchangeTestServer() {
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    // The members Serve uses must outlive it, so destruction waits for the thread.
    m_thread.join();
}

void ExchangeTestServer::SetReply(const std::string& body) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_reply = body;
}

std::vector<ExchangeTestServer::Request> ExchangeTestServer::Requests() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

void ExchangeTestServer::Serve() {
    for (;;) {
        pollfd wait{m_listener, POLLIN, 0};
        if (::poll(&wait, 1, 10000) <= 0) return;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0) return;
        std::string received;
        char chunk[65536];
        size_t bodyStart = std::string::npos, contentLength = 0;
        for (;;) {
            // Without a Content-Length header contentLength stays 0, and reading stops at the
            // blank line.
            if (bodyStart != std::string::npos && received.size() >= bodyStart + contentLength) break;
            const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got <= 0) break;
            received.append(chunk, static_cast<size_t>(got));
            if (bodyStart == std::string::npos) {
                // Header lines may end with a line feed alone.
                size_t end = received.find("\r\n\r\n");
                size_t gap = 4;
                const size_t bare = received.find("\n\n");
                if (bare != std::string::npos && (end == std::string::npos || bare < end)) {
                    end = bare;
                    gap = 2;
                }
                if (end == std::string::npos) continue;
                bodyStart = end + gap;
                const size_t header = received.find("Content-Length:");
                if (header != std::string::npos && header < end)
                    contentLength = std::strtoul(received.c_str() + header + 15, nullptr, 10);
            }
        }
        Request request;
        const size_t space = received.find(' ');
        request.path = received.substr(space + 1, received.find(' ', space + 1) - space - 1);
        if (bodyStart != std::string::npos) {
            const std::string body = received.substr(bodyStart);
            size_t start = 0;
            // "a=1&b" gives ("a", "1") and ("b", ""). The bound includes body.size(), so a
            // trailing '&' adds one field with empty name and value.
            while (start <= body.size() && !body.empty()) {
                size_t end = body.find('&', start);
                if (end == std::string::npos) end = body.size();
                const std::string pair = body.substr(start, end - start);
                const size_t equals = pair.find('=');
                request.fields.emplace_back(PercentDecode(pair.substr(0, equals)),
                                            equals == std::string::npos ? "" : PercentDecode(pair.substr(equals + 1)));
                start = end + 1;
            }
        }
        std::string reply;
        {
            // The request is recorded before its reply goes out, so a client that has the reply
            // finds its request in Requests().
            std::lock_guard<std::mutex> guard(m_lock);
            m_requests.push_back(request);
            reply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(m_reply.size()) +
                    "\r\n\r\n" + m_reply;
        }
        size_t sent = 0;
        while (sent < reply.size()) {
            // MSG_NOSIGNAL turns a connection the client has closed into an error return instead
            // of a SIGPIPE that would end the test process.
            const ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::close(client);
    }
}

} // namespace presettest
