/*
 * Runs a TLS client handshake with OpenSSL over a borrowed socket, then carries data through the
 * encrypted session. OpenSSL does not touch the socket itself: SSL_connect, SSL_read and SSL_write
 * call the link functions, which use the platform's socket calls and note a time-out in the shared
 * SocketLink. State::Failure combines that note with OpenSSL's own verdict into one of the socket
 * result codes. Start has to succeed first, since it makes the SSL object that sending and
 * receiving work on.
 */
#include "platform/tls/TlsSession.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <sys/socket.h>

namespace platform {

namespace {

// The session talks to the socket through a BIO of its own: sends go out with MSG_NOSIGNAL, so
// a peer that goes away cannot kill the process with SIGPIPE, and a receive time-out is told
// apart from a broken connection.
struct SocketLink {
    SocketHandle socket = kInvalidSocket;
    // Written only when a transfer fails: true for a time-out, false for any other failure. A
    // successful transfer leaves it as it was.
    bool timedOut = false;
};

// May send fewer bytes than count; OpenSSL then calls again for the rest. No retry flag is set on
// failure, so OpenSSL takes a time-out as a hard error and not as a call to repeat.
int LinkWrite(BIO* bio, const char* data, int count) {
    auto* link = static_cast<SocketLink*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    const int64_t sent = platform::SendSome(link->socket, data, count);
    if (sent > 0) return static_cast<int>(sent);
    link->timedOut = sent == kSocketTimedOut;
    return -1;
}

int LinkRead(BIO* bio, char* buffer, int count) {
    auto* link = static_cast<SocketLink*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    const int64_t received = platform::ReceiveSome(link->socket, buffer, count);
    if (received > 0) return static_cast<int>(received);
    link->timedOut = received == kSocketTimedOut;
    // 0 tells OpenSSL that the data ended, -1 that the read failed.
    return received == kSocketClosed ? 0 : -1;
}

// OpenSSL flushes during the handshake and gives up when the answer is 0. LinkWrite holds nothing
// back, so a flush has nothing to do and succeeds.
long LinkControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int LinkCreate(BIO* bio) {
    // BIO_read and BIO_write refuse a BIO that is not marked initialised. Its SocketLink is
    // attached later, in Start.
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD* LinkMethod() {
    static BIO_METHOD* method = [] {
        BIO_METHOD* created = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "socket link");
        BIO_meth_set_write(created, LinkWrite);
        BIO_meth_set_read(created, LinkRead);
        BIO_meth_set_ctrl(created, LinkControl);
        BIO_meth_set_create(created, LinkCreate);
        return created;
    }();
    return method;
}

std::string TakeErrorQueue() {
    std::string text;
    while (const unsigned long code = ERR_get_error()) {
        char line[256];
        ERR_error_string_n(code, line, sizeof(line));
        if (!text.empty()) text += "; ";
        text += line;
    }
    return text;
}

bool IsDottedAddress(const std::string& host) {
    in_addr parsed{};
    return inet_pton(AF_INET, host.c_str(), &parsed) == 1;
}

} // namespace

// The BIO keeps the address of link, so a State must not move while ssl lives; the unique_ptr of
// TlsSession sees to that.
struct TlsSession::State {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    SocketLink link;
    bool started = false;

    ~State() {
        // Also frees the BIO that SSL_set_bio handed over.
        if (ssl) SSL_free(ssl);
        if (context) SSL_CTX_free(context);
    }

    // The outcome of a failed SSL call in the terms of Socket.h.
    int64_t Failure(int result) {
        // SSL_get_error looks into the thread's error queue, so the queue may be cleared only
        // afterwards. Clearing it keeps old entries from distorting the verdict on the next call.
        const int kind = SSL_get_error(ssl, result);
        ERR_clear_error();
        // Has to come first: OpenSSL sees a time-out as a plain failed read or write, which would
        // come out below as a closed connection.
        if (link.timedOut) return kSocketTimedOut;
        if (kind == SSL_ERROR_ZERO_RETURN) return kSocketClosed;
        // A peer that closes without the closing alert ends the data all the same; the HTTP
        // layer checks lengths where they matter.
        if (kind == SSL_ERROR_SYSCALL || kind == SSL_ERROR_SSL) return kSocketClosed;
        return kSocketFailed;
    }
};

TlsSession::TlsSession() : m_state(std::make_unique<State>()) {}

TlsSession::~TlsSession() = default;

bool TlsSession::Start(SocketHandle socket, const std::string& host, const std::string& trustFile,
                       std::string& error) {
    State& state = *m_state;
    ERR_clear_error();
    state.context = SSL_CTX_new(TLS_client_method());
    if (!state.context) {
        error = TakeErrorQueue();
        return false;
    }
    SSL_CTX_set_min_proto_version(state.context, TLS1_2_VERSION);
    // With this mode a failed check of the chain or the name ends the handshake, so the result of
    // SSL_connect covers both.
    SSL_CTX_set_verify(state.context, SSL_VERIFY_PEER, nullptr);
    const int loaded = trustFile.empty() ? SSL_CTX_set_default_verify_paths(state.context)
                                         : SSL_CTX_load_verify_locations(state.context, trustFile.c_str(), nullptr);
    if (loaded != 1) {
        error = "cannot load the trusted certificates \"" + trustFile + "\"";
        ERR_clear_error();
        return false;
    }
    state.ssl = SSL_new(state.context);
    BIO* bio = BIO_new(LinkMethod());
    if (!state.ssl || !bio) {
        // Until SSL_set_bio takes it, the BIO belongs to this function; ssl and context are freed
        // with the State.
        if (bio) BIO_free(bio);
        error = TakeErrorQueue();
        return false;
    }
    state.link.socket = socket;
    BIO_set_data(bio, &state.link);
    SSL_set_bio(state.ssl, bio, bio);

    // The certificate must name the host that the address named: a DNS name, or an IP address
    // entry for a dotted address.
    X509_VERIFY_PARAM* parameters = SSL_get0_param(state.ssl);
    X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (IsDottedAddress(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str());
    } else {
        SSL_set1_host(state.ssl, host.c_str());
        // Sends the name in the client's first message (SNI), by which a server of several hosts
        // picks its certificate. SNI carries DNS names only, so the other branch sends none.
        SSL_set_tlsext_host_name(state.ssl, host.c_str());
    }

    const int result = SSL_connect(state.ssl);
    if (result == 1) {
        state.started = true;
        return true;
    }
    // This is X509_V_OK as well when the peer showed no certificate, so a handshake that broke
    // earlier falls through to the error queue.
    const long verified = SSL_get_verify_result(state.ssl);
    if (state.link.timedOut)
        error = "timed out";
    else if (verified != X509_V_OK)
        error = X509_verify_cert_error_string(verified);
    else {
        error = TakeErrorQueue();
        if (error.empty()) error = "the server ended the connection";
    }
    ERR_clear_error();
    return false;
}

int64_t TlsSession::SendSome(const void* data, int64_t count) {
    State& state = *m_state;
    // SSL_write takes an int, so a larger count is cut to INT_MAX and the caller sends the rest
    // with further calls.
    const int result = SSL_write(state.ssl, data, static_cast<int>(count > INT_MAX ? INT_MAX : count));
    if (result > 0) return result;
    return state.Failure(result);
}

int64_t TlsSession::ReceiveSome(void* buffer, int64_t count) {
    State& state = *m_state;
    const int result = SSL_read(state.ssl, buffer, static_cast<int>(count > INT_MAX ? INT_MAX : count));
    if (result > 0) return result;
    return state.Failure(result);
}

void TlsSession::Shutdown() noexcept {
    State& state = *m_state;
    // After a time-out the closing alert is left out, since writing it could wait on the same
    // silent peer again. SSL_shutdown is called once, so the peer's own alert is not waited for.
    if (state.started && !state.link.timedOut) SSL_shutdown(state.ssl);
    ERR_clear_error();
    state.started = false;
}

} // namespace platform
