#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace presettest {

// A one-request-at-a-time HTTP/1.0 server on a free loopback port. It answers every request with
// the body set beforehand and records each request's path and decoded form fields.
class ExchangeTestServer {
public:
    ExchangeTestServer();
    ~ExchangeTestServer();
    uint16_t Port() const { return m_port; }
    void SetReply(const std::string& body);

    struct Request {
        std::string path;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string Field(const std::string& name) const;
    };
    std::vector<Request> Requests();

private:
    void Serve();

    int m_listener = -1;
    uint16_t m_port = 0;
    std::mutex m_lock;
    std::string m_reply;
    std::vector<Request> m_requests;
    std::thread m_thread;
};

} // namespace presettest
