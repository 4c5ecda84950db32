/*
 * Runs a private nginx for a test, from making its temporary folder to stopping the child process
 * and removing the folder. The constructor works in a fixed order: folder, document root,
 * certificates if asked for, then up to three rounds of choosing a port, writing the configuration
 * and starting nginx. The child's pid is the state that starting and stopping share, and -1 means
 * there is no child to signal or reap. Child processes write to log files inside the folder, so
 * failure messages quote those logs before the folder goes.
 */
#include "support/NginxServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kwtest {

namespace {

// Holds for each start attempt, so three attempts that time out keep the constructor busy for 30 s
// or more.
constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kStopLimit = std::chrono::seconds(5);

// mkdtemp replaces the six X characters in place, so the pattern itself becomes the path. It
// creates the folder with mode 0700, which is then widened to 0755: other users may enter and
// read, but not write.
std::string MakeTemporaryFolder() {
    // An empty TMPDIR counts as unset; otherwise the folder would be made directly under "/".
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kw-nginx-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    std::filesystem::permissions(pattern, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                              std::filesystem::perms::group_exec |
                                              std::filesystem::perms::others_read |
                                              std::filesystem::perms::others_exec);
    return pattern;
}

// A file that cannot be opened gives an empty string rather than an exception, so this can be used
// while building an error message.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Returns the child's pid, which the caller must reap with waitpid, or -1 when the spawn fails.
// The argv entries point into the caller's strings, so no copies are made.
int Spawn(const std::vector<std::string>& arguments, const std::string& output) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Appending lets several commands share one log, as the openssl steps do. Standard error is
    // duplicated from standard output afterwards, so it needs this open to come first.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// Gives the exit code, or -1 when the command could not be started or was ended by a signal. A
// wait interrupted by a signal is repeated.
int RunToEnd(const std::vector<std::string>& arguments, const std::string& output) {
    const int pid = Spawn(arguments, output);
    if (pid < 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool CanConnect(uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(socket);
    return connected;
}

} // namespace

// The port stays 0 in the bind, which makes the kernel choose one; getsockname then reads the
// choice back. The socket is closed before returning, so nginx can bind the port but nothing
// reserves it meanwhile.
uint16_t FindFreeLoopbackPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        close(socket);
        throw std::runtime_error("no free loopback port");
    }
    close(socket);
    return ntohs(address.sin_port);
}

TestCertificates MakeTestCertificates(const std::string& folder, const std::string& hostName) {
    std::filesystem::create_directories(folder);
    const std::string log = folder + "/openssl.log";
    TestCertificates files{folder + "/authority.pem", folder + "/server.pem", folder + "/server.key"};
    const std::string authorityKey = folder + "/authority.key";
    const std::string request = folder + "/server.csr";
    const std::string extensions = folder + "/server.ext";
    // Clients match the host name against subjectAltName, and the signing step takes it from this
    // file through -extfile.
    WriteWholeFile(extensions, "subjectAltName=DNS:" + hostName +
                                   "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    // The order matters: the third command signs the request made by the second with the authority
    // made by the first. With -nodes the keys are not encrypted, so no command, nor nginx, stops
    // to ask for a passphrase.
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", authorityKey, "-out", files.authorityFile, "-days", "2", "-subj", "/CN=Kestrawin Test Authority",
         "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
        {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         files.keyFile, "-out", request, "-subj", "/CN=" + hostName},
        {"openssl", "x509", "-req", "-in", request, "-CA", files.authorityFile, "-CAkey", authorityKey, "-set_serial",
         "2", "-days", "2", "-out", files.certificateFile, "-extfile", extensions},
    };
    for (const auto& step : steps)
        if (RunToEnd(step, log) != 0) throw std::runtime_error("openssl failed: " + ReadWholeFile(log));
    return files;
}

NginxServer::NginxServer() : NginxServer(Options()) {}

NginxServer::NginxServer(const Options& options) : m_folder(MakeTemporaryFolder()), m_tls(options.tls) {
    // The destructor does not run for an object whose constructor throws, so the folder has to be
    // removed here.
    try {
        std::filesystem::create_directories(Root());
        if (m_tls) m_certificates = MakeTestCertificates(m_folder + "/certificates", "localhost");
        // Another process may take the port between the look-up and nginx's bind: try again.
        std::string failure;
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The port goes into the configuration, so each attempt picks one first and then
            // writes the file anew.
            m_port = FindFreeLoopbackPort();
            WriteConfig(options);
            if (TryStart(failure)) return;
        }
        throw std::runtime_error("nginx did not start: " + failure);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        throw;
    }
}

NginxServer::~NginxServer() {
    // nginx keeps its logs and temporary files in the folder, so it is stopped before the folder
    // is removed.
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

// With daemon and master process off, nginx stays a single foreground process, so the pid from
// Spawn is the server itself and waitpid and SIGTERM reach it. The test's own directives are
// inserted unchanged at the end of the server block.
void NginxServer::WriteConfig(const Options& options) const {
    std::ostringstream config;
    const std::string& f = m_folder;
    config << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
           << "pid " << f << "/nginx.pid;\nerror_log " << f << "/error.log warn;\n"
           << "events { worker_connections 128; }\n"
           << "http {\n  access_log off;\n  default_type application/octet-stream;\n  sendfile on;\n"
           << "  client_body_temp_path " << f << "/body;\n  proxy_temp_path " << f << "/proxy;\n"
           << "  fastcgi_temp_path " << f << "/fastcgi;\n  uwsgi_temp_path " << f << "/uwsgi;\n"
           << "  scgi_temp_path " << f << "/scgi;\n"
           << "  server {\n    listen 127.0.0.1:" << m_port << (m_tls ? " ssl" : "") << ";\n"
           << "    server_name localhost;\n    root " << Root() << ";\n";
    if (m_tls)
        config << "    ssl_certificate " << m_certificates.certificateFile << ";\n"
               << "    ssl_certificate_key " << m_certificates.keyFile << ";\n";
    config << options.serverConfig << "\n  }\n}\n";
    WriteWholeFile(m_folder + "/nginx.conf", config.str());
}

bool NginxServer::TryStart(std::string& failure) {
    const std::string errorLog = m_folder + "/error.log";
    m_pid = Spawn({"/usr/sbin/nginx", "-p", m_folder, "-c", m_folder + "/nginx.conf", "-e", errorLog}, errorLog);
    if (m_pid < 0) {
        failure = "cannot run /usr/sbin/nginx";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // An nginx that has already exited is reaped by this call, so the pid is cleared at once:
        // the system may give the number to another process, which Stop must not signal.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            failure = ReadWholeFile(errorLog);
            return false;
        }
        if (CanConnect(m_port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Stopping first means the log is read after nginx has written its last line.
    Stop();
    failure = "no answer on the port within 10 s; " + ReadWholeFile(errorLog);
    return false;
}

// Does nothing without a child, so repeated calls are harmless. waitpid returns 0 while the child
// still runs; after 5 s SIGKILL, which cannot be caught, lets the blocking wait finish.
void NginxServer::Stop() noexcept {
    if (m_pid < 0) return;
    kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopLimit;
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_pid = -1;
}

void NginxServer::WriteFile(const std::string& relativePath, const std::string& content) const {
    WriteWholeFile(Root() + "/" + relativePath, content);
}

std::string NginxServer::Url(const std::string& path, const std::string& host) const {
    return std::string(m_tls ? "https://" : "http://") + host + ":" + std::to_string(m_port) + path;
}

} // namespace kwtest
