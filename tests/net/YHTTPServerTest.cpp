/*
 * Runs YHTTPStream against a real nginx server for whole and partial downloads, a missing file, a
 * chain of redirects and TLS verification. Each test starts its own server, writes the files to be
 * served, opens a stream on the server's URL and sends the request before reading the body. The
 * time-out and the trust store are settings shared by all streams, so scope objects change them
 * and put them back.
 */
#include "NetTestSupport.h"
#include "support/NginxServer.h"
#include "net/YHTTPStream.h"
#include "net/YNetworkSettings.h"

namespace {

// Sets the trust store for one test and restores it afterwards.
class TrustStoreScope {
public:
    explicit TrustStoreScope(const std::string& file) : m_previous(YNetworkSettings::GetTrustStore()) {
        YNetworkSettings::SetTrustStore(FromUtf8(file));
    }
    ~TrustStoreScope() { YNetworkSettings::SetTrustStore(m_previous); }

private:
    YString m_previous;
};

kwtest::NginxServer::Options WithRedirects() {
    kwtest::NginxServer::Options options;
    // With absolute_redirect off, nginx sends each Location as written, which leaves the resolving
    // to the stream. From /hop the chain goes to /a/b/c.xml, and ../x/y.xml then resolves to
    // /a/x/y.xml.
    options.serverConfig = "    absolute_redirect off;\n"
                           "    location = /a/b/c.xml { return 301 ../x/y.xml; }\n"
                           "    location = /hop { return 302 /a/b/c.xml; }\n";
    return options;
}

class NginxTest : public testing::Test {
protected:
    NetworkTimeoutScope m_timeout{10000};
};

TEST_F(NginxTest, WholeFilesRangesAndMissingFilesFromARealServer) {
    kwtest::NginxServer server;
    // 300000 bytes take ReadToEnd four full pieces of 65536 and a short one of 37856, so the
    // reading loop is exercised too.
    const std::string content = PatternBytes(300000);
    server.WriteFile("files/data.bin", content);

    YHTTPStream whole;
    whole.Open(FromUtf8(server.Url("/files/data.bin")));
    ASSERT_TRUE(whole.SendRequest(5));
    EXPECT_EQ(whole.GetSize(), 300000);
    EXPECT_TRUE(ReadToEnd(whole) == content);

    YHTTPStream range;
    range.Open(FromUtf8(server.Url("/files/data.bin")));
    range.SetRequestHeader("Range", "bytes=100-");
    ASSERT_TRUE(range.SendRequest(5));
    EXPECT_EQ(range.GetStatusCode(), 206);
    EXPECT_EQ(range.GetSize(), 300000 - 100);
    EXPECT_TRUE(ReadToEnd(range) == content.substr(100));

    YHTTPStream missing;
    missing.Open(FromUtf8(server.Url("/files/none.bin")));
    // A missing file is reported by a false return, not an exception, and the status line stays
    // readable.
    EXPECT_FALSE(missing.SendRequest(5));
    EXPECT_EQ(Utf8(missing.GetStatusLine()), "HTTP/1.1 404 Not Found");
}

TEST_F(NginxTest, RedirectChainsFollowEachLocation) {
    kwtest::NginxServer server(WithRedirects());
    server.WriteFile("a/x/y.xml", "<y/>");
    YHTTPStream http;
    http.Open(FromUtf8(server.Url("/hop")));
    ASSERT_TRUE(http.SendRequest(5));
    EXPECT_EQ(Utf8(http.GetPath()), "/a/x/y.xml");
    EXPECT_EQ(ReadToEnd(http), "<y/>");

    YHTTPStream limited;
    limited.Open(FromUtf8(server.Url("/hop")));
    // The one redirect allowed is spent on the 302 from /hop, so the 301 that follows is returned
    // as the final reply.
    EXPECT_FALSE(limited.SendRequest(1));
    EXPECT_EQ(limited.GetStatusCode(), 301);
}

TEST_F(NginxTest, HttpsVerifiesTheCertificateAndTheHostName) {
    kwtest::NginxServer::Options options;
    options.tls = true;
    kwtest::NginxServer server(options);
    const std::string content = PatternBytes(100000);
    server.WriteFile("secure.bin", content);
    // This authority did not sign the server's certificate. Its own certificate names localhost as
    // well, but only its authority file is used below.
    const kwtest::TestCertificates stranger = kwtest::MakeTestCertificates(server.Folder() + "/stranger", "localhost");

    {
        // The block restores the trust store before the second scope saves it, so the two scopes
        // do not overlap.
        const TrustStoreScope trust(server.AuthorityFile());
        YHTTPStream good;
        good.Open(FromUtf8(server.Url("/secure.bin", "localhost")));
        EXPECT_TRUE(good.UsesTls());
        ASSERT_TRUE(good.SendRequest(5));
        EXPECT_TRUE(ReadToEnd(good) == content);

        YHTTPStream wrongName;
        int32_t code = 0;
        const std::string message =
            ThrownMessage([&] { wrongName.Open(FromUtf8(server.Url("/secure.bin", "127.0.0.1"))); }, &code);
        EXPECT_EQ(message.rfind("Could not establish a secure connection to \"127.0.0.1\"", 0), 0u) << message;
        EXPECT_NE(message.find("mismatch"), std::string::npos) << message;
        EXPECT_EQ(code, 512);
    }
    const TrustStoreScope trust(stranger.authorityFile);
    YHTTPStream unknownAuthority;
    const std::string message =
        ThrownMessage([&] { unknownAuthority.Open(FromUtf8(server.Url("/secure.bin", "localhost"))); });
    EXPECT_NE(message.find("unable to get local issuer certificate"), std::string::npos) << message;
}

} // namespace
