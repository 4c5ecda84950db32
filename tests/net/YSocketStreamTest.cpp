#include "support/BoundedCall.h"
#include "support/HTTPFaultServer.h"
#include "NetTestSupport.h"
#include "support/NginxServer.h"
#include "net/YNetAddress.h"
#include "net/YSocketStream.h"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A client stream connected to a local port.
class TestClient : public YTCPClientStream {
public:
    void ConnectTo(uint16_t port) {
        Create();
        GetServerAddress().Resolve("127.0.0.1");
        Connect(port);
    }
};

int32_t OpenDescriptorCount() {
    int32_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST(YNetAddress, DottedTextsAreTakenAsTheyStandAndNamesAreLookedUp) {
    YNetAddress dotted;
    dotted.port = 8080;
    dotted.Resolve("127.0.0.1");
    const auto* octets = reinterpret_cast<const uint8_t*>(&dotted.address);
    EXPECT_EQ(dotted.resolved, 1);
    EXPECT_EQ(octets[0], 127);
    EXPECT_EQ(octets[3], 1);
    EXPECT_EQ(dotted.port, 8080);
    EXPECT_EQ(Utf8(FormatIPv4Address(dotted.address)), "127.0.0.1");

    YNetAddress named;
    named.Resolve("localhost");
    EXPECT_EQ(Utf8(FormatIPv4Address(named.address)), "127.0.0.1");
    EXPECT_FALSE(named.hostName.IsEmpty());

    uint32_t address = 0;
    EXPECT_TRUE(ParseIPv4Address(address, "255.255.255.255")); // the value that means "no address"
    EXPECT_TRUE(ParseIPv4Address(address, "server"));
    EXPECT_FALSE(ParseIPv4Address(address, "10.1.2.3"));
}

TEST(YNetAddress, AnUnknownNameThrowsAndLeavesTheRecordAlone) {
    YNetAddress record;
    record.Resolve("127.0.0.1");
    int32_t code = 0;
    EXPECT_EQ(ThrownMessage([&] { record.Resolve("no-such-host.invalid"); }, &code),
              "Could not resolve network name \"no-such-host.invalid\".");
    EXPECT_EQ(code, 512);
    EXPECT_EQ(Utf8(FormatIPv4Address(record.address)), "127.0.0.1");
}

TEST(YSocketStream, WithoutSocketReadAndWriteThrow) {
    TestClient stream;
    char byte = 0;
    EXPECT_EQ(ThrownMessage([&] { stream.Read(&byte, 1); }), "The network socket stream has not been initialized.");
    EXPECT_EQ(ThrownMessage([&] { stream.Write(&byte, 0); }), "Could not write to socket stream.");
    stream.Close();
    stream.Close();
}

TEST(YSocketStream, ReadWaitsForTheWholeCountAndReportsTheEndAfterAShortOne) {
    HTTPFaultServer server([](HTTPFaultServer::Connection& connection, int32_t) {
        connection.Send("0123456789"); // 10 of the 100 bytes asked for, then the end
    });
    TestClient stream;
    stream.ConnectTo(server.Port());
    stream.Write("GET\n\n", 5);
    char buffer[100];
    EXPECT_EQ(stream.Read(buffer, 0), 0);
    EXPECT_EQ(stream.Read(buffer, 100), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(stream.Read(buffer, 100), -1);
}

// A line is taken through its end and no further, whether it came in one piece with what follows
// or in several; the rest stays for the next read.
TEST(YSocketStream, ReadingThroughADelimiterLeavesWhatFollows) {
    HTTPFaultServer server([](HTTPFaultServer::Connection& connection, int32_t) {
        connection.Send("first\nsec");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        connection.Send(std::string("ond") + '\0' + "BODY");
    });
    TestClient stream;
    stream.ConnectTo(server.Port());
    stream.Write("GET\n\n", 5);
    char buffer[64];
    EXPECT_EQ(stream.ReadThrough(buffer, 0, '\n', 0), 0);
    ASSERT_EQ(stream.ReadThrough(buffer, 64, '\n', 0), 6);
    EXPECT_EQ(std::string(buffer, 6), "first\n");
    // The count bounds a read that meets no delimiter; then the rest of the line as it comes.
    ASSERT_EQ(stream.ReadThrough(buffer, 2, '\n', 0), 2);
    EXPECT_EQ(std::string(buffer, 2), "se");
    std::string line;
    while (line.empty() || line.back() != '\0') {
        const int64_t read = stream.ReadThrough(buffer, 64, '\n', 0);
        ASSERT_GT(read, 0);
        line.append(buffer, static_cast<size_t>(read));
    }
    EXPECT_EQ(line, std::string("cond") + '\0');
    EXPECT_EQ(stream.Read(buffer, 64), 4);
    EXPECT_EQ(std::string(buffer, 4), "BODY");
    EXPECT_EQ(stream.ReadThrough(buffer, 64, '\n', 0), -1);
}

TEST(YSocketStream, ARefusedConnectionNamesHostPortAndCode) {
    const uint16_t port = kwtest::FindFreeLoopbackPort();
    TestClient stream;
    int32_t code = 0;
    EXPECT_EQ(ThrownMessage([&] { stream.ConnectTo(port); }, &code),
              "Could not connect to a TCP server (host 127.0.0.1, port " + std::to_string(port) + ", code -1).");
    EXPECT_EQ(code, 512);
}

TEST(YSocketStream, ReconnectingKeepsThePortAndOneSocket) {
    HTTPFaultServer server([](HTTPFaultServer::Connection& connection, int32_t index) {
        connection.Send("connection " + std::to_string(index));
    });
    TestClient stream;
    // Counted before any connection, as the server thread opens and closes its own sockets.
    stream.Create();
    const int32_t descriptors = OpenDescriptorCount();
    stream.Create();
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    stream.Close();
    EXPECT_EQ(OpenDescriptorCount(), descriptors - 1);

    stream.ConnectTo(server.Port());
    stream.Create();
    stream.Connect(0);
    EXPECT_EQ(stream.GetServerAddress().port, server.Port());
    stream.Write("\n\n", 2);
    EXPECT_EQ(ReadToEnd(stream), "connection 1"); // the first connection closed without a request
}

TEST(YSocketStream, ASilentPeerTimesOutInsteadOfHanging) {
    const NetworkTimeoutScope timeout(200);
    // The peer stays silent until the test lets it go: a read that never times out fails the
    // test after the bound below instead of hanging it.
    std::atomic<bool> release{false};
    HTTPFaultServer server([&](HTTPFaultServer::Connection& connection, int32_t) { connection.WaitForClose(release); });
    TestClient stream;
    stream.ConnectTo(server.Port());
    stream.Write("\n\n", 2);
    char byte = 0;
    int32_t code = 0;
    std::string message;
    kwtest::EndsWithin(
        std::chrono::seconds(20), [&] { message = ThrownMessage([&] { stream.Read(&byte, 1); }, &code); },
        [&] { release = true; }, "a read from a silent peer");
    release = true;
    EXPECT_EQ(message, "The server did not answer within the time limit.");
    EXPECT_EQ(code, 512);
}

} // namespace

namespace {

// A listener that never accepts: once its queue is full, the system drops further connection
// requests, so a connect neither succeeds nor fails.
class FullListener {
public:
    FullListener() {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        listen(m_listener, 0);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~FullListener() { close(m_listener); }
    uint16_t Port() const { return m_port; }

private:
    int m_listener = -1;
    uint16_t m_port = 0;
};

TEST(YSocketStream, AConnectThatGetsNoAnswerTimesOut) {
    const NetworkTimeoutScope timeout(300);
    FullListener listener;
    std::vector<std::unique_ptr<TestClient>> queued;
    std::string message;
    int32_t code = 0;
    // The queue's length is the system's choice; connections that find room succeed at once.
    for (int i = 0; i < 8 && message.empty(); ++i) {
        queued.push_back(std::make_unique<TestClient>());
        try {
            queued.back()->ConnectTo(listener.Port());
        } catch (const YException& failure) {
            message = Utf8(failure.GetMessage());
            code = failure.GetCode();
        }
    }
    EXPECT_EQ(message, "Could not connect to a TCP server within the time limit (host 127.0.0.1, port " +
                           std::to_string(listener.Port()) + ").");
    EXPECT_EQ(code, 512);
}

} // namespace
