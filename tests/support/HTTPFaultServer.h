#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP peer of the test's own, on a free loopback port, for the replies no real server
// gives: cut replies, silence, wrong lengths, endless lines, redirect loops. Connections are
// served one after the other on one thread; the handler of each gets the request head already read.
class HTTPFaultServer {
public:
    class Connection {
    public:
        explicit Connection(int socket) : m_socket(socket) {}
        // The request head as received, up to and including its empty line.
        const std::string& GetHead() const { return m_head; }
        // Reads up to the empty line; false when the client closed first.
        bool ReadHead();
        // Reads exactly count more bytes (the request body); fewer when the client closed.
        std::string ReadBytes(std::size_t count);
        void Send(const std::string& bytes);
        // Waits until the client closes (or the server stops), reading and dropping what comes.
        void WaitForClose(const std::atomic<bool>& stopping);

    private:
        int m_socket;
        std::string m_head;
        std::string m_extra; // bytes read past the head
    };
    using Handler = std::function<void(Connection&, int32_t index)>;

    explicit HTTPFaultServer(Handler handler);
    ~HTTPFaultServer();
    HTTPFaultServer(const HTTPFaultServer&) = delete;
    HTTPFaultServer& operator=(const HTTPFaultServer&) = delete;

    uint16_t Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    // The request heads received so far, in order.
    std::vector<std::string> Requests() const;
    const std::atomic<bool>& Stopping() const { return m_stopping; }

private:
    void Serve();

    Handler m_handler;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};
