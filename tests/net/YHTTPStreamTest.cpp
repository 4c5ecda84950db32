/*
 * Drives YHTTPStream against a scripted local server that records each request head and answers
 * with whatever bytes the test chooses, well formed or not. A test opens a URL or posts a form,
 * calls SendRequest with the number of redirects it may follow, and then checks the reply, the
 * body and the recorded requests. SendRequest returns true for a successful reply and false when
 * the redirects run out, while broken replies and network faults throw. Streams that use the same
 * server add to one request list, so later indexes belong to later streams or to redirects.
 */
#include "support/BoundedCall.h"
#include "support/HTTPFaultServer.h"
#include "NetTestSupport.h"
#include "net/YHTTPHeaderList.h"
#include "net/YHTTPStream.h"

namespace {

using Connection = HTTPFaultServer::Connection;

// A fault server that answers every request with the same bytes.
HTTPFaultServer::Handler Reply(std::string bytes) {
    // The bytes are captured by value because the handler is called long after this function has
    // returned.
    return [bytes](Connection& connection, int32_t) { connection.Send(bytes); };
}

std::string Host(const HTTPFaultServer& server) { return "127.0.0.1:" + std::to_string(server.Port()); }

class HTTPStreamTest : public testing::Test {
protected:
    NetworkTimeoutScope m_timeout{5000};
};

TEST_F(HTTPStreamTest, AGetSendsTheExactRequestHead) {
    HTTPFaultServer server(Reply("HTTP/1.0 200 OK\n\n"));
    YHTTPStream http;
    http.Open(FromUtf8(server.Url("/a/b.php?x=1")));
    EXPECT_EQ(Utf8(http.GetPath()), "/a/b.php");
    EXPECT_EQ(Utf8(http.GetQuery()), "x=1");
    http.SetRequestHeader("Range", "bytes=100-");
    EXPECT_TRUE(http.SendRequest(5));
    ASSERT_EQ(server.Requests().size(), 1u);
    // Lines end in a bare line feed, Host includes the port, and headers set by the caller follow
    // the fixed ones.
    EXPECT_EQ(server.Requests()[0], "GET /a/b.php?x=1 HTTP/1.0\nHost: " + Host(server) +
                                        "\nConnection: Close\nRange: bytes=100-\n\n");
}

TEST_F(HTTPStreamTest, AFormPostSendsItsHeadAndEncodedBody) {
    std::string body;
    // The handler writes to body by reference, so body is declared before the server and outlives
    // it.
    HTTPFaultServer server([&body](Connection& connection, int32_t) {
        const std::string& head = connection.GetHead();
        // 16 is the length of the searched text, so at points to the first digit, and stoul stops
        // at the line end after the number.
        const std::size_t at = head.find("Content-Length: ") + 16;
        body = connection.ReadBytes(std::stoul(head.substr(at)));
        connection.Send("HTTP/1.0 200 OK\n\nthanks");
    });
    YHTTPHeaderList fields;
    fields.Add("name", "a b&c");
    // The literal is split because a hex escape takes in every hex digit that follows, and the a
    // of the next letters would count as one.
    fields.Add("city", FromUtf8("Montr\xc3\xa9" "al"));
    fields.Add("count", Int32Value(12));
    YHTTPStream http;
    http.PostForm(FromUtf8("http://127.0.0.1"), "/send form.php", &fields, server.Port());
    EXPECT_TRUE(http.SendRequest(1));
    EXPECT_EQ(ReadToEnd(http), "thanks");
    EXPECT_EQ(server.Requests()[0], "POST /send%20form.php HTTP/1.0\n"
                                    "Content-Type: application/x-www-form-urlencoded\n"
                                    "Content-Length: 39\nHost: " +
                                        Host(server) + "\nConnection: Close\n\n");
    // The 39 bytes are 14 for the name field, 15 for the city, 8 for the count and two separators.
    // The accented letter goes out as the single byte E9, not as its two UTF-8 bytes.
    EXPECT_EQ(body, "name=a%20b%26c&city=Montr%E9al&count=12");

    YHTTPStream empty;
    // A null field list posts an empty form, which must still announce a length of 0. This is the
    // server's second request, hence index 1 below.
    empty.PostForm("127.0.0.1", "/p", nullptr, server.Port());
    empty.SendRequest(0);
    EXPECT_NE(server.Requests()[1].find("\nContent-Length: 0\n"), std::string::npos);
    EXPECT_EQ(body, "");
}

TEST_F(HTTPStreamTest, RepliesWithCrLfAndWithBareLfParseAlike) {
    for (const char* end : {"\r\n", "\n"}) {
        const std::string e = end;
        // The reply also varies the case of a header name and puts spaces before a colon and at
        // line ends, all of which the parser must absorb. The value keeps its inner colon because
        // only the first one separates.
        HTTPFaultServer server(Reply("HTTP/1.1 206 Partial Content " + e + "content-LENGTH: 1234" + e +
                                     "X-Note :  a: b " + e + e + "body\r\nrest"));
        YHTTPStream http;
        http.Open(FromUtf8(server.Url("/")));
        EXPECT_TRUE(http.SendRequest(5));
        EXPECT_EQ(http.GetStatusCode(), 206);
        EXPECT_EQ(Utf8(http.GetStatusLine()), "HTTP/1.1 206 Partial Content");
        // The size is the announced length, even though far fewer bytes follow.
        EXPECT_EQ(http.GetSize(), 1234);
        EXPECT_EQ(Utf8(http.GetReplyHeader("x-note")), "a: b");
        EXPECT_EQ(ReadToEnd(http), "body\r\nrest"); // the body is left exactly as sent
    }
}

TEST_F(HTTPStreamTest, BrokenReplyHeadersThrowTheirMessages) {
    struct Case {
        std::string reply;
        const char* message;
    };
    // Each row is a complete reply. Some stop before the blank line that ends a header, others are
    // complete but malformed; the long length exceeds 64 bits, and the last row is a redirect that
    // does not say where to go.
    const Case cases[] = {
        {"", "Invalid HTTP reply header."},
        {"\r", "Invalid HTTP reply header."},
        {"\xef\xbb\xbf", "Invalid HTTP reply header."},
        {"HTTP/1.0 200 OK\nServer: x\n\r", "YHTTPStream reading HTTP reply header."},
        {"HTTP/1.0\n\n", "Invalid HTTP reply header line."},
        {"HTTP/1.0 200 OK\nServer: x\n", "YHTTPStream reading HTTP reply header."},
        {"HTTP/1.0 200 OK\nno colon here\n\n", "YHTTPStream invalid HTTP reply header line."},
        {"HTTP/1.0 200 OK\nX-Long: " + std::string(70000, 'x') + "\n\n", "HTTP reply header is too large."},
        {"HTTP/1.0 200 OK\nContent-Length: 99999999999999999999\n\n", "Invalid Content-length in HTTP reply header."},
        {"HTTP/1.0 301 Moved\n\n", "Requested HTTP header not found."},
    };
    for (const Case& c : cases) {
        HTTPFaultServer server(Reply(c.reply));
        YHTTPStream http;
        http.Open(FromUtf8(server.Url("/")));
        int32_t code = 0;
        // The reply is cut to 40 characters in the failure text because one row holds a line of
        // 70000.
        EXPECT_EQ(ThrownMessage([&] { http.SendRequest(1); }, &code), c.message) << c.reply.substr(0, 40);
        // Faults in the reply carry code 513, while the refused header and the time-out tested
        // below carry 512.
        EXPECT_EQ(code, 513);
    }
}

TEST_F(HTTPStreamTest, AnEndlessHeaderIsCutOffAtItsLimit) {
    HTTPFaultServer server([](Connection& connection, int32_t) {
        connection.Send("HTTP/1.0 200 OK\n");
        // Each line is at most 74 bytes, but together they come to about 147000 and no blank line
        // follows. The limit must therefore count the whole header, not a single line.
        for (int i = 0; i < 2000; ++i) connection.Send("X-Line-" + std::to_string(i) + ": " + std::string(60, 'v') + "\n");
    });
    YHTTPStream http;
    http.Open(FromUtf8(server.Url("/")));
    EXPECT_EQ(ThrownMessage([&] { http.SendRequest(0); }), "HTTP reply header is too large.");
}

TEST_F(HTTPStreamTest, ABodyCutShortOfItsLengthEndsWithAShortRead) {
    HTTPFaultServer server(Reply("HTTP/1.0 200 OK\nContent-Length: 100\n\n0123456789"));
    YHTTPStream http;
    http.Open(FromUtf8(server.Url("/")));
    ASSERT_TRUE(http.SendRequest(5));
    EXPECT_EQ(http.GetSize(), 100);
    char buffer[100];
    // The first read returns the 10 bytes that arrived and the next returns -1. ReadToEnd relies
    // on this: a short count ends its loop, and a negative one appends nothing.
    EXPECT_EQ(http.Read(buffer, 100), 10);
    EXPECT_EQ(http.Read(buffer, 100), -1);
}

TEST_F(HTTPStreamTest, ARelativeRedirectResolvesAgainstThePath) {
    HTTPFaultServer server([](Connection& connection, int32_t index) {
        // The last segment of /a/b/c.xml is dropped, and the two dots then remove b, which gives
        // /a/x/y.xml. The query of the new location replaces the old one instead of joining it.
        connection.Send(index == 0 ? "HTTP/1.0 301 Moved\nLocation: ../x/y.xml?v=2\n\n" : "HTTP/1.0 200 OK\n\nmoved");
    });
    YHTTPStream http;
    http.Open(FromUtf8(server.Url("/a/b/c.xml?old=1")));
    EXPECT_TRUE(http.SendRequest(5));
    EXPECT_EQ(ReadToEnd(http), "moved");
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].substr(0, 30), "GET /a/x/y.xml?v=2 HTTP/1.0\nHo");
}

TEST_F(HTTPStreamTest, RedirectsFromTheRootAndRedirectedPostsKeepATargetThatBeginsWithASlash) {
    HTTPFaultServer server([](Connection& connection, int32_t index) {
        // The index runs on across both streams: requests 0 and 2 are redirected, 1 and 3 are
        // answered.
        connection.Send(index % 2 == 0 ? "HTTP/1.0 302 Found\nLocation: chain2\n\n" : "HTTP/1.0 200 OK\n\ndone");
    });
    YHTTPStream http;
    http.Open(FromUtf8(server.Url("/chain1")));
    EXPECT_TRUE(http.SendRequest(5));
    EXPECT_EQ(ReadToEnd(http), "done");
    YHTTPHeaderList fields;
    fields.Add("a", "1");
    YHTTPStream post;
    post.PostForm("127.0.0.1", "/form", &fields, server.Port());
    EXPECT_TRUE(post.SendRequest(5));
    ASSERT_EQ(server.Requests().size(), 4u);
    EXPECT_EQ(server.Requests()[1].substr(0, 25), "GET /chain2 HTTP/1.0\nHost");
    // A form redirected within the same host is posted again, even after a 302.
    EXPECT_EQ(server.Requests()[3].substr(0, 26), "POST /chain2 HTTP/1.0\nCont");
}

TEST_F(HTTPStreamTest, TheWholeRequestLineIsAscii) {
    HTTPFaultServer server(Reply("HTTP/1.0 200 OK\n\n"));
    YHTTPStream http;
    http.Open(FromUtf8(server.Url("/caf\xc3\xa9.xml?name=Ren\xc3\xa9" "e&x=\xe2\x82\xac")));
    EXPECT_TRUE(http.SendRequest(0));
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string head = server.Requests()[0];
    // The path and the query are encoded differently: the same accented letter becomes %E9 in the
    // path but its UTF-8 bytes %C3%A9 in the query. The euro sign takes three bytes there.
    EXPECT_EQ(head.substr(0, head.find('\n')), "GET /caf%E9.xml?name=Ren%C3%A9e&x=%E2%82%AC HTTP/1.0");
}

TEST_F(HTTPStreamTest, ARedirectToAnotherPortConnectsThereWithTheSameRequest) {
    // The target is started first because the other server's reply must contain its port.
    HTTPFaultServer target(Reply("HTTP/1.0 200 OK\n\nthere"));
    HTTPFaultServer first(Reply("HTTP/1.0 302 Found\nLocation: " + target.Url("/new/place") + "\n\n"));
    YHTTPStream http;
    http.Open(FromUtf8(first.Url("/old")));
    http.SetRequestHeader("Range", "bytes=5-");
    EXPECT_TRUE(http.SendRequest(5));
    EXPECT_EQ(ReadToEnd(http), "there");
    ASSERT_EQ(target.Requests().size(), 1u);
    EXPECT_EQ(target.Requests()[0], "GET /new/place HTTP/1.0\nHost: " + Host(target) +
                                        "\nConnection: Close\nRange: bytes=5-\n\n");
}

TEST_F(HTTPStreamTest, ARedirectToAnotherHostKeepsTheRangeButNotTheFormOrCredentials) {
    // A resumed download moved to another server must still ask for its range; what was posted
    // and what speaks for the user stay with the server they were meant for.
    HTTPFaultServer target(Reply("HTTP/1.0 206 Partial Content\n\n"));
    // Both names reach the same machine, but the host text differs from the one first opened, and
    // that is what makes this another host to the stream.
    const std::string elsewhere = "http://localhost:" + std::to_string(target.Port());
    HTTPFaultServer first(Reply("HTTP/1.0 302 Found\nLocation: " + elsewhere + "/landing\n\n"));
    const std::string landing = "GET /landing HTTP/1.0\nHost: localhost:" + std::to_string(target.Port()) +
                                "\nConnection: Close\n";

    YHTTPStream get;
    get.Open(FromUtf8(first.Url("/file.bin")));
    get.SetRequestHeader("Range", "bytes=100-");
    get.SetRequestHeader("Cookie", "session=1");
    get.SetRequestHeader("Authorization", "Basic abc");
    EXPECT_TRUE(get.SendRequest(5));
    ASSERT_EQ(target.Requests().size(), 1u);
    // Only the range survives the change of host; the cookie and the authorization are dropped.
    EXPECT_EQ(target.Requests()[0], landing + "Range: bytes=100-\n\n");

    YHTTPHeaderList fields;
    fields.Add("email", "a@b");
    YHTTPStream post;
    post.PostForm("127.0.0.1", "/send", &fields, first.Port());
    EXPECT_TRUE(post.SendRequest(1));
    ASSERT_EQ(target.Requests().size(), 2u);
    // The redirected form arrives as a plain GET, without a content type, a length or a body.
    EXPECT_EQ(target.Requests()[1], landing + "\n");
}

TEST_F(HTTPStreamTest, RedirectsStopAtTheCallersCount) {
    HTTPFaultServer server(Reply("HTTP/1.0 302 Found\nLocation: /loop\n\n"));
    YHTTPStream http;
    http.Open(FromUtf8(server.Url("/loop")));
    EXPECT_FALSE(http.SendRequest(3));
    EXPECT_EQ(http.GetStatusCode(), 302);
    EXPECT_EQ(Utf8(http.GetStatusLine()), "HTTP/1.0 302 Found");
    // Three redirects followed make four requests, the original included. The fourth 302 is not
    // followed and becomes the result.
    EXPECT_EQ(server.Requests().size(), 4u);
}

TEST_F(HTTPStreamTest, ControlCharactersNeverReachTheRequestHead) {
    HTTPFaultServer server(Reply("HTTP/1.0 200 OK\n\n"));
    YHTTPStream http;
    int32_t code = 0;
    // A header value is checked as soon as it is set, before any connection exists. A line break
    // in the URL passes Open and is refused by SendRequest.
    EXPECT_EQ(ThrownMessage([&] { http.SetRequestHeader("X-A", "1\r\nX-Injected: 1"); }, &code),
              "The HTTP request contains a control character.");
    EXPECT_EQ(code, 512);
    http.Open(FromUtf8(server.Url("/a?q=1\nX-Injected: 1")));
    EXPECT_EQ(ThrownMessage([&] { http.SendRequest(0); }), "The HTTP request contains a control character.");
    // The refused header was not stored, so the list is still empty.
    EXPECT_EQ(http.GetRequestHeaders().GetCount(), 0);
}

TEST_F(HTTPStreamTest, ASilentServerTimesOutWithANetworkError) {
    // This shorter limit replaces the fixture's 5000 ms until the test ends. Scopes nest because
    // each restores the value it found.
    const NetworkTimeoutScope shortTimeout(200);
    // Silent until released: a reply read that never times out fails after the bound, not hangs.
    std::atomic<bool> release{false};
    // The flag is declared before the server because the handler holds a reference to it. It is
    // atomic because the handler waits on it while this thread is blocked in SendRequest.
    HTTPFaultServer server([&release](Connection& connection, int32_t) { connection.WaitForClose(release); });
    YHTTPStream http;
    http.Open(FromUtf8(server.Url("/")));
    int32_t code = 0;
    std::string message;
    kwtest::EndsWithin(
        std::chrono::seconds(20), [&] { message = ThrownMessage([&] { http.SendRequest(5); }, &code); },
        [&] { release = true; }, "a request to a silent server");
    // The handler may still be waiting after a normal time-out, so it is released before the
    // server is destroyed.
    release = true;
    EXPECT_EQ(message, "The server did not answer within the time limit.");
    EXPECT_EQ(code, 512);
}

TEST_F(HTTPStreamTest, AStreamWhoseRequestFailedIsDestroyedQuietly) {
    // The server hangs up after the head, long before an 8 MiB form (more than the system
    // buffers take in) has gone out.
    HTTPFaultServer server([](Connection&, int32_t) {});
    YHTTPHeaderList fields;
    fields.Add("data", YString::FromCString(std::string(8 << 20, 'a').c_str()));
    // Holding the stream by pointer lets the test choose the moment of destruction, while the
    // server and the fields still exist.
    auto http = std::make_unique<YHTTPStream>();
    http->PostForm("127.0.0.1", "/upload", &fields, server.Port());
    http->SetRequestHeader("X-Part", "1");
    const std::string message = ThrownMessage([&] { http->SendRequest(5); });
    // Either message is right, since it depends on timing at which point of the sending the
    // disconnection is noticed.
    EXPECT_TRUE(message == "Not all data have been sent." ||
                message == "All data were not sent before target disconnected.")
        << message;
    // The stream is destroyed with most of its form unsent. An exception leaving a destructor
    // would normally end the whole test program, so reaching the end of the test is the check.
    http.reset();
}

} // namespace
