/*
 * Checks how YDelivery fetches files and reports on it: over HTTP from a local nginx, out of a
 * local source folder, and through the status text and progress that another thread may read.
 * DownloadFile answers with an empty text on success and an error text otherwise, while
 * TestServerConnection returns true on failure. A failed connection also sets a static offline
 * flag, which the fixture clears before each test.
 */
#include "DeliveryTestSupport.h"

#include "core/streams/YMemoryStream.h"
#include "support/NginxServer.h"
#include "support/HTTPFaultServer.h"

#include <thread>

namespace {

std::string MemoryText(YMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

class ServerAccessTest : public ::testing::Test {
protected:
    void SetUp() override { YDelivery::SetOffline(false); }
    YTempFolder temp;
    TestDelivery delivery;
};

} // namespace

TEST_F(ServerAccessTest, DownloadFileReportsFailuresAsTextsWithTheirPrefixes) {
    // Six redirects in a row, the last to a path that is not served. Following them all would give
    // a 404, so the 302 expected for hop0 shows that the download gives up before the end of the
    // chain.
    kwtest::NginxServer nginx({false, "location = /download/hop0 { return 302 /download/hop1; }\n"
                                      "location = /download/hop1 { return 302 /download/hop2; }\n"
                                      "location = /download/hop2 { return 302 /download/hop3; }\n"
                                      "location = /download/hop3 { return 302 /download/hop4; }\n"
                                      "location = /download/hop4 { return 302 /download/hop5; }\n"
                                      "location = /download/hop5 { return 302 /download/hop6; }\n"});
    nginx.WriteFile("download/list.xml", "<list/>");
    delivery.SetServerHost(FromUtf8(nginx.Url("")));
    YMemoryStream target;
    EXPECT_EQ(Utf8(delivery.DownloadFile("/download/list.xml", target, false, nullptr, -1, -1)), "");
    EXPECT_EQ(MemoryText(target), "<list/>");
    EXPECT_TRUE(delivery.HasLine("\nDownloading file " + nginx.Url("/download/list.xml")));
    EXPECT_TRUE(delivery.HasLine("  success"));

    EXPECT_EQ(Utf8(delivery.DownloadFile("/download/none.xml", target, true, nullptr, -1, -1)),
              "Cannot download the file. HTTP/1.1 404 Not Found");
    EXPECT_TRUE(delivery.HasLine("  Cannot download the file. HTTP/1.1 404 Not Found"));
    EXPECT_EQ(Utf8(delivery.DownloadFile("/download/hop0", target, true, nullptr, -1, -1)),
              "Cannot download the file. HTTP/1.1 302 Moved Temporarily");

    YMemoryStream part;
    // Positions count from zero and both ends are included, so bytes 1 to 4, just after the
    // opening bracket, are the word list.
    EXPECT_EQ(Utf8(delivery.DownloadFile("/download/list.xml", part, true, nullptr, 1, 4)), "");
    EXPECT_EQ(MemoryText(part), "list");
    EXPECT_TRUE(delivery.HasLine("  range 1 to 4"));

    // Names under .invalid are reserved and do not resolve, so this fails before any connection is
    // made.
    delivery.SetServerHost("http://no-such-host.invalid");
    const std::string error =
        Utf8(delivery.DownloadFile("/download/list.xml", target, true, nullptr, -1, -1));
    EXPECT_EQ(error.rfind("Cannot contact the server. Could not resolve network name", 0), 0u) << error;
    EXPECT_TRUE(delivery.TestServerConnection());
    EXPECT_TRUE(YDelivery::IsOffline());
}

TEST_F(ServerAccessTest, LocalSourceFolderServesDownloadPathsWithoutTheNetwork) {
    WriteFileBytes(temp / "src/PRODUCTSX.xml", "<products/>");
    delivery.SetServerHost("http://127.0.0.1:1");
    delivery.SetLocalSourceFolder(FromUtf8(temp / "src"));
    YMemoryStream target;
    // The download prefix is matched without regard to case and replaced by the source folder, so
    // this reads src/PRODUCTSX.xml.
    EXPECT_EQ(Utf8(delivery.DownloadFile("/DOWNLOAD/PRODUCTSX.xml", target, false, nullptr, -1, -1)), "");
    EXPECT_EQ(MemoryText(target), "<products/>");
    const std::string missing =
        Utf8(delivery.DownloadFile("/download/none.xml", target, false, nullptr, -1, -1));
    EXPECT_NE(missing.find("could not be opened"), std::string::npos) << missing;
    EXPECT_EQ(missing.find("Cannot"), std::string::npos);
    EXPECT_NE(Utf8(delivery.DownloadFile("/download/../outside.xml", target, false, nullptr, -1, -1)), "");
    EXPECT_TRUE(delivery.lines.empty());
}

TEST_F(ServerAccessTest, ConnectionTestNeedsANonEmptyReply) {
    kwtest::NginxServer nginx;
    delivery.SetServerHost(FromUtf8(nginx.Url("")));
    nginx.WriteFile("download/ConnectionTest.pkgm", "");
    // True stands for failure: the file is served, but an empty body does not count as a
    // connection.
    EXPECT_TRUE(delivery.TestServerConnection());
    nginx.WriteFile("download/ConnectionTest.pkgm", "ok");
    EXPECT_FALSE(delivery.TestServerConnection());
    EXPECT_FALSE(YDelivery::IsOffline());
}

TEST_F(ServerAccessTest, StatusChannelKeepsTheLatestTextAndProgress) {
    delivery.SetStatusInfo("first", true, 0.25);
    delivery.SetStatusInfo("second", false, 0.9);
    EXPECT_EQ(delivery.Status(), "second");
    // The 0.9 is ignored because the second call passes false; only its text is taken over.
    EXPECT_EQ(delivery.Progress(), 0.25);
    EXPECT_TRUE(delivery.HasLine("  info : first"));
    EXPECT_TRUE(delivery.HasLine("  info : second"));
    delivery.SetStatusInfo("", false, 0);
    EXPECT_EQ(delivery.Status(), "");

    // Writers on two threads: the reader always sees a text and the progress its writer set with it.
    std::atomic<bool> done{false};
    // Text and progress carry the same number, so a reader that caught the text of one call with
    // the progress of another would see, say, 41 beside 42.
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) delivery.SetStatusInfo(YString::FromInteger(i), true, i);
        done = true;
    });
    while (!done) {
        YString text;
        double progress = 0;
        delivery.GetStatusInfo(text, progress);
        // The text was emptied above, so until the writer's first call there is no pair to
        // compare.
        if (!text.IsEmpty()) {
            ASSERT_EQ(Utf8(text), std::to_string(int(progress)));
        }
    }
    writer.join();
}
