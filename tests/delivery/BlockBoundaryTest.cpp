// Files whose size is a whole number of 1 MiB blocks, and files cut exactly where a block ends:
// the last block is full and verified like any other, a complete file is taken without a
// request, and a file cut at a block's end is incomplete, never complete.

#include "DeliveryTestSupport.h"

#include "core/streams/YMemoryStream.h"
#include "support/HTTPFaultServer.h"

#include <atomic>

namespace {

const std::string kFourMiB = PatternBytes(static_cast<size_t>(4 * kMiB));

// Serves the bytes from the asked range and their security info; records the ranges asked.
struct RangeServer {
    RangeServer(const std::string& bytes, const std::string& info)
        : server([=](HTTPFaultServer::Connection& connection, int32_t) {
              const std::string& head = connection.GetHead();
              if (head.find(".md5 ") != std::string::npos) {
                  connection.Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(info.size()) + "\r\n\r\n" + info);
                  return;
              }
              const int64_t from = std::max<int64_t>(RangeStart(head), 0);
              const std::string body = bytes.substr(static_cast<size_t>(std::min<int64_t>(from, int64_t(bytes.size()))));
              connection.Send("HTTP/1.0 206 Partial Content\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
          }) {}
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(server.Port()); }
    std::vector<std::string> DataRanges() const {
        std::vector<std::string> ranges;
        for (const auto& head : server.Requests())
            if (head.find(".md5 ") == std::string::npos) ranges.push_back(std::to_string(RangeStart(head)));
        return ranges;
    }
    HTTPFaultServer server;
};

} // namespace

TEST(BlockBoundary, SecurityInfoOfAWholeNumberOfBlocks) {
    YTempFolder temp("kw-blocks");
    const std::string info = SecurityInfoFor(kFourMiB, temp.Path());
    YMemoryStream text;
    text.Write(info.data(), static_cast<int64_t>(info.size()));
    text.Seek(0, YStream::kFromStart);
    YSecurityInfo security;
    ASSERT_EQ(security.Read(text), YSecurityInfo::kValid);
    EXPECT_EQ(security.GetBlockCount(), 4);
    EXPECT_EQ(YSecurityInfo::BlockCountFor(4 * kMiB), 4);
    EXPECT_EQ(YSecurityInfo::BlockCountFor(4 * kMiB + 1), 5);
    EXPECT_EQ(YSecurityInfo::BlockCountFor(4 * kMiB - 1), 4);
    EXPECT_TRUE(security.VerifyBlock(3, kFourMiB.data() + 3 * kMiB, kMiB));
    EXPECT_FALSE(security.VerifyBlock(3, kFourMiB.data() + 3 * kMiB, kMiB - 1));
    EXPECT_FALSE(security.VerifyBlock(4, kFourMiB.data(), 0));

    // The whole file verifies; cut at any block's end, or with one byte more, it does not.
    for (const int64_t size : {4 * kMiB, 3 * kMiB, kMiB, 4 * kMiB + 1}) {
        const std::string path = temp / "file.bin";
        WriteFileBytes(path, size <= 4 * kMiB ? kFourMiB.substr(0, size_t(size)) : kFourMiB + "x");
        EXPECT_EQ(security.VerifyFile(FromUtf8(path)), size == 4 * kMiB) << size;
    }
    // A digest list that stops one block short cannot vouch for the file.
    const std::string shortInfo = info.substr(0, info.rfind('\n', info.size() - 2) + 1);
    YMemoryStream cut;
    cut.Write(shortInfo.data(), static_cast<int64_t>(shortInfo.size()));
    cut.Seek(0, YStream::kFromStart);
    EXPECT_EQ(security.Read(cut), YSecurityInfo::kUnreadable);
}

TEST(BlockBoundary, ItemsOfWholeBlocksDownloadResumeAndAreCheckedToTheirLastBlock) {
    YTempFolder temp("kw-blocks");
    YDelivery::SetOffline(false);
    const std::string info = SecurityInfoFor(kFourMiB, temp.Path());
    const std::string file = temp / "Downloads/Item.bin";
    struct Case {
        const char* what;
        std::string stored; // what lies in the download folder before
        std::vector<std::string> ranges;
    } const cases[] = {
        {"nothing stored", "", {"0"}},
        {"cut at the end of block 2", kFourMiB.substr(0, size_t(2 * kMiB)), {"2097152"}},
        {"whole", kFourMiB, {}},
        {"last block damaged", kFourMiB.substr(0, size_t(4 * kMiB - 1)) + "?", {"3145728"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(temp / "Downloads");
        fs::create_directories(temp / "Downloads");
        if (!c.stored.empty()) {
            WriteFileBytes(file, c.stored);
            WriteFileBytes(file + ".md5", info);
        }
        RangeServer server(kFourMiB, info);
        TestDelivery delivery;
        delivery.SetDownloaderFolder(FromUtf8(temp / "Downloader"));
        delivery.SetDownloadFolder(FromUtf8(temp / "Downloads"));
        delivery.SetServerHost(FromUtf8(server.Base()));
        TestItem item("Item", "/download/Item.bin", false);
        delivery.DownloadItem(item);
        EXPECT_EQ(server.DataRanges(), c.ranges);
        const std::string result = ReadFileBytes(file);
        EXPECT_EQ(result.size(), kFourMiB.size());
        EXPECT_TRUE(result == kFourMiB) << "the file differs from the served bytes";
        EXPECT_TRUE(item.downloaded.load());
        EXPECT_EQ(delivery.installed.size(), 1u);
    }
}
