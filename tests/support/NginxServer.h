#pragma once

#include <cstdint>
#include <string>

namespace kwtest {

// Files of a test-made certificate authority and of one server certificate that it signed.
struct TestCertificates {
    std::string authorityFile;   // PEM of the authority: the trust store for clients
    std::string certificateFile; // PEM of the server certificate
    std::string keyFile;         // PEM of the server's private key
};

// Makes a new authority and a server certificate for hostName (its only subject name) in the
// folder, with the openssl command. Throws std::runtime_error when openssl fails.
TestCertificates MakeTestCertificates(const std::string& folder, const std::string& hostName);

// A private nginx on a free loopback port, with a generated configuration, its own temporary
// folder (document root, pid file, error log, temporary paths) and, with tls, a certificate for
// "localhost" from an authority of its own. Started by the constructor (which throws
// std::runtime_error with nginx's error log when it cannot start) and stopped, its folder removed,
// by the destructor. Safe to run in parallel test processes.
class NginxServer {
public:
    struct Options {
        bool tls = false;
        // Directives added to the server block, such as "location = /old { return 301 /new; }".
        std::string serverConfig;
    };

    NginxServer();
    explicit NginxServer(const Options& options);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    uint16_t Port() const { return m_port; }
    // The server's temporary folder; free for the test's own files outside "root".
    const std::string& Folder() const { return m_folder; }
    // The document root.
    std::string Root() const { return m_folder + "/root"; }
    // Writes a file below the document root, creating its folders.
    void WriteFile(const std::string& relativePath, const std::string& content) const;
    // "http://127.0.0.1:<port>" (https with tls; host replaceable) followed by the path.
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const;
    // With tls, the authority that clients must trust.
    const std::string& AuthorityFile() const { return m_certificates.authorityFile; }

private:
    void WriteConfig(const Options& options) const;
    bool TryStart(std::string& failure);
    void Stop() noexcept;

    std::string m_folder;
    uint16_t m_port = 0;
    int m_pid = -1;
    bool m_tls = false;
    TestCertificates m_certificates;
};

// A port on 127.0.0.1 that was free a moment ago.
uint16_t FindFreeLoopbackPort();

} // namespace kwtest
