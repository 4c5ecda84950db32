/*
 * Tests the download of single items: reading security info, checking blocks, confining server
 * names, and transferring, resuming, refusing and stopping. Files are verified in blocks of 1 MiB
 * against a digest list, and what is on disk after a broken transfer is a run of verified blocks
 * from which the next call continues with a range request. The tests therefore compare three
 * things: the size of the stored file, the range starts the server saw, and the status and log
 * texts. nginx serves the ordinary cases, while small scripted servers cut, stall or ignore the
 * range.
 */
#include "DeliveryTestSupport.h"

#include "core/streams/YMemoryStream.h"
#include "core/values/YVariant.h"
#include "installer/YInstallItem.h"
#include "fixtures/InstallerFixtures.h"
#include "support/BufferDigest.h"
#include "support/NginxServer.h"
#include "support/HTTPFaultServer.h"

#include <atomic>

using kwtest::SizeAndDigest;

namespace {

// 11010048 bytes: ten whole blocks and a last one of 524288, so the item has eleven digests and a
// short final block.
const std::string kItemBytes = PatternBytes(static_cast<size_t>(10 * kMiB + kMiB / 2));

// Serves the item and its security info; the first data request is cut after cutAfter bytes
// (closed, or left silent with stall), later ones honour the range.
struct ItemServer {
    // The captures copy bytes and info, so the handler does not depend on the caller's strings. It
    // reaches dataRequests and server through this, so an ItemServer must not be moved or copied.
    ItemServer(const std::string& bytes, const std::string& info, int64_t cutAfter, bool stall)
        : server([=, this](HTTPFaultServer::Connection& connection, int32_t) {
              const std::string& head = connection.GetHead();
              // The blank after .md5 is the one that ends the path in the request line, so the
              // data file's own request does not match.
              if (head.find(".md5 ") != std::string::npos) {
                  connection.Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(info.size()) +
                                  "\r\n\r\n" + info);
                  return;
              }
              // A negative start is treated as the beginning of the file. A start beyond the end
              // would make substr throw, while one exactly at the end gives an empty body.
              const int64_t from = std::max<int64_t>(RangeStart(head), 0);
              std::string body = bytes.substr(static_cast<size_t>(from));
              // The counter stands first so that it goes up with each data request, whatever
              // cutAfter is. A cutAfter of -1 means that nothing is cut, 0 that the headers go out
              // without any data.
              const bool cut = dataRequests++ == 0 && cutAfter >= 0;
              // The announced length is that of the full rest even when the body will be cut,
              // which lets the client see that the transfer ended too early.
              connection.Send("HTTP/1.0 206 Partial Content\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n");
              if (cut) {
                  connection.Send(body.substr(0, static_cast<size_t>(cutAfter)));
                  // Keeps the connection open without sending, so the client has to run into its
                  // own time-out; Stopping lets the handler end when the server shuts down.
                  if (stall) connection.WaitForClose(server.Stopping());
                  return;
              }
              connection.Send(body);
          }) {}
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(server.Port()); }
    // Gives the range start of each data request as text, leaving out those for security info, so
    // a test can check both where a transfer resumed and how many there were.
    std::vector<std::string> DataRanges() const {
        std::vector<std::string> ranges;
        for (const auto& head : server.Requests())
            if (head.find(".md5 ") == std::string::npos) ranges.push_back(std::to_string(RangeStart(head)));
        return ranges;
    }
    // Declared before server, because members are built in order and destroyed in reverse: the
    // counter exists before the first connection can reach the handler and outlives the server.
    std::atomic<int> dataRequests{0};
    HTTPFaultServer server;
};

class DeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        YDelivery::SetOffline(false);
        delivery.SetDownloaderFolder(FromUtf8(temp / "Downloader"));
        delivery.SetDownloadFolder(FromUtf8(temp / "Downloads"));
        // Computed once for all tests of the fixture, as it means hashing 10.5 MiB. The string
        // holds the info itself, so it stays valid after the temporary folder of the first test is
        // gone.
        static const std::string shared = SecurityInfoFor(kItemBytes, temp.Path());
        info = shared;
    }
    std::string AddonFile() const { return temp / "Downloads/Item.bin"; }

    // Stands before delivery so that the folder is removed after the delivery object that works in
    // it has been destroyed.
    YTempFolder temp;
    TestDelivery delivery;
    std::string info;
};

} // namespace

TEST(YSecurityInfoTest, ReadsSizeAndDigestsAsTheFormatGivesThem) {
    const std::string digest = "0123456789abcdef0123456789ABCDEF";
    // The second line is the size and the digests start at the fourth, one for each begun MiB: 5
    // bytes need one, 1048577 bytes need two. A blank line ends the list, so a digest after it
    // does not count. The block count expected is that of the digests read, even where the result
    // is unreadable.
    struct Case {
        std::string text;
        int32_t state;
        int64_t size;
        int32_t blocks;
    } cases[] = {
        {"x\n5\nc\n" + digest + "\n", YSecurityInfo::kValid, 5, 1},
        {"x\r\n5\r\nc\r\n  " + digest + " \r\n", YSecurityInfo::kValid, 5, 1}, // blanks and CR
        {"x\n1048577\nc\n" + digest + "\n" + digest + "\n\nignored\n", YSecurityInfo::kValid, 1048577, 2},
        {"x\n1048577\nc\n" + digest + "\n\n" + digest + "\n", YSecurityInfo::kUnreadable, 1048577,
         1},                                                            // list shorter than the file
        {"x\n\nc\n" + digest + "\n", YSecurityInfo::kZeroSize, 0, 0},   // empty size line
        {"x\n 5\nc\n" + digest + "\n", YSecurityInfo::kZeroSize, 0, 0}, // a blank before the size
        {"x\n5\n", YSecurityInfo::kUnreadable, 5, 0},                   // fewer than three lines
        {"x\n-5\nc\n", YSecurityInfo::kUnreadable, -5, 0},
        // Beyond 63 bits: refused, never negated or wrapped; the largest size asks for more
        // digests than any list holds, without overflowing the block count.
        {"x\n-9223372036854775808\nc\n" + digest + "\n", YSecurityInfo::kUnreadable, 0, 0},
        {"x\n18446744073709551621\nc\n" + digest + "\n", YSecurityInfo::kUnreadable, 0, 0},
        {"x\n9223372036854775807\nc\n" + digest + "\n", YSecurityInfo::kUnreadable, INT64_MAX, 1},
        {"", YSecurityInfo::kUnreadable, 0, 0},
    };
    for (const Case& c : cases) {
        YMemoryStream stream;
        stream.Write(c.text.data(), static_cast<int64_t>(c.text.size()));
        stream.Seek(0, YStream::kFromStart);
        YSecurityInfo info;
        EXPECT_EQ(info.Read(stream), c.state) << c.text;
        EXPECT_EQ(info.GetSize(), c.size) << c.text;
        EXPECT_EQ(info.GetBlockCount(), c.blocks) << c.text;
    }
}

// The blocks a transfer checks together (whole ones hashed side by side) agree with the check of
// each block alone: a spoiled block, the shorter last block and a block beyond the list included.
TEST(YSecurityInfoTest, BlocksCheckedTogetherAgreeWithEachCheckedAlone) {
    // Ten whole blocks and one of 1000 bytes, so the list holds digests 0 to 10.
    const std::string bytes = PatternBytes(static_cast<size_t>(10 * kMiB + 1000));
    std::string text = "x\n" + std::to_string(bytes.size()) + "\nblocks\n";
    for (size_t at = 0; at < bytes.size(); at += size_t(kMiB))
        text += kwtest::ToUtf8(YSecurityInfo::DigestText(bytes.data() + at, std::min<int64_t>(kMiB, int64_t(bytes.size() - at)))) + "\n";
    YMemoryStream stream;
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
    stream.Seek(0, YStream::kFromStart);
    YSecurityInfo info;
    ASSERT_EQ(info.Read(stream), YSecurityInfo::kValid);
    std::string spoiled = bytes;
    spoiled[size_t(5 * kMiB + 77)] ^= 1;
    // The first pass compares blocks 0 to 10 with their own digests: the flipped byte spoils block
    // 5 and ten pass. The second takes the data from block 1 but the digests from index 2, so each
    // block meets its neighbour's digest and the last asks for index 11, which the list does not
    // have; none passes.
    for (const int64_t first : {int64_t(0), int64_t(1)}) {
        std::vector<const uint8_t*> blocks;
        std::vector<int64_t> sizes;
        for (int64_t at = first * kMiB; at < int64_t(spoiled.size()); at += kMiB) {
            blocks.push_back(reinterpret_cast<const uint8_t*>(spoiled.data()) + at);
            sizes.push_back(std::min<int64_t>(kMiB, int64_t(spoiled.size()) - at));
        }
        // Taken one block too far on: the last block is then beyond the list.
        const int64_t index = first == 0 ? 0 : 2;
        // Room for sixteen results, which is enough for the eleven blocks of the longer pass;
        // larger test data would need a larger array.
        bool together[16];
        info.VerifyBlocks(index, blocks.data(), sizes.data(), static_cast<int32_t>(blocks.size()), together);
        int32_t passed = 0;
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(together[i], info.VerifyBlock(index + int64_t(i), blocks[i], sizes[i])) << "block " << i;
            passed += together[i] ? 1 : 0;
        }
        EXPECT_EQ(passed, first == 0 ? 10 : 0) << "from block " << first;
    }
}

TEST(YDeliveryNamesTest, ServerNamesAreConfinedBelowTheirFolders) {
    // An empty path is a valid folder, meaning the base itself, but no file name. Parent steps, a
    // leading slash, a drive and a backslash are refused for both, and a plain file name must not
    // contain a folder.
    struct Case {
        const char* path;
        bool folder;
        bool file;
    } cases[] = {
        {"PKG/Drums/x64", true, false}, {"../etc", false, false}, {"PKG/../../etc", false, false},
        {"/etc", false, false},         {"C:/x", false, false},   {"a\\b", false, false},
        {"setup.exe", true, true},      {"..", false, false},     {"", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(YDelivery::IsConfinedRelativePath(FromUtf8(c.path)), c.folder) << c.path;
        EXPECT_EQ(YDelivery::IsPlainFileName(FromUtf8(c.path)), c.file) << c.path;
    }
}

TEST_F(DeliveryTest, ItemFromNginxArrivesIdenticalAndIsInstalled) {
    kwtest::NginxServer nginx;
    nginx.WriteFile("download/Item.bin", kItemBytes);
    nginx.WriteFile("download/Item.bin.md5", info);
    delivery.SetServerHost(FromUtf8(nginx.Url("")));
    TestItem item("Item", "/download/Item.bin", false);
    delivery.DownloadItem(item);
    EXPECT_EQ(SizeAndDigest(ReadFileBytes(AddonFile())), SizeAndDigest(kItemBytes));
    EXPECT_EQ(delivery.Status(), "Downloading Item ... downloading finished sucessfully.");
    EXPECT_EQ(delivery.Progress(), 1.0);
    EXPECT_FALSE(item.queued.load());
    EXPECT_TRUE(item.downloaded.load());
    ASSERT_EQ(delivery.installed.size(), 1u);
    EXPECT_EQ(delivery.installed[0], AddonFile());
    EXPECT_TRUE(delivery.HasLine("  info : Downloading Item ... downloaded 3 MB"));
    EXPECT_EQ(delivery.GetCurrentItem(), nullptr);
}

TEST_F(DeliveryTest, ServerGoneAtThreeMiBResumesWithARangeFromTheLastBlock) {
    {
        // The cut falls exactly on a block border, so the three blocks received are complete and
        // stay on disk: 3 * 1048576 = 3145728, the range start the second server must see.
        ItemServer cut(kItemBytes, info, 3 * kMiB, false);
        delivery.SetServerHost(FromUtf8(cut.Base()));
        TestItem item("Item", "/download/Item.bin", false);
        delivery.DownloadItem(item);
        EXPECT_EQ(fs::file_size(AddonFile()), uint64_t(3 * kMiB));
        EXPECT_EQ(delivery.Status(), "Server has disconnected.");
        EXPECT_TRUE(delivery.HasLine("  Exception Server has disconnected. "));
        EXPECT_TRUE(item.queued.load());
    }
    ItemServer whole(kItemBytes, info, -1, false);
    delivery.SetServerHost(FromUtf8(whole.Base()));
    // A new item object on purpose: the resume point has to come from the stored file and not from
    // anything the first item remembers.
    TestItem item("Item", "/download/Item.bin", false);
    delivery.DownloadItem(item);
    EXPECT_EQ(whole.DataRanges(), std::vector<std::string>{"3145728"});
    EXPECT_TRUE(delivery.HasLine("  already exists, 3145728 bytes"));
    EXPECT_EQ(SizeAndDigest(ReadFileBytes(AddonFile())), SizeAndDigest(kItemBytes));
}

// A server that answers every request with the whole file from its start: the first block that
// arrives is not the block the stored part ends before, so nothing of it is kept.
TEST_F(DeliveryTest, ServerIgnoringTheRangeLeavesTheStoredPartUntouched) {
    HTTPFaultServer server([&](HTTPFaultServer::Connection& connection, int32_t) {
        const bool md5 = connection.GetHead().find(".md5 ") != std::string::npos;
        const std::string& body = md5 ? info : kItemBytes;
        connection.Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    delivery.SetServerHost(FromUtf8("http://127.0.0.1:" + std::to_string(server.Port())));
    // The client asks for data from block 3 but gets block 0, whose digest does not match at that
    // position. Writing before checking would spoil the stored three blocks.
    const std::string stored = kItemBytes.substr(0, static_cast<size_t>(3 * kMiB));
    WriteFileBytes(AddonFile(), stored);
    TestItem item("Item", "/download/Item.bin", false);
    delivery.DownloadItem(item);
    EXPECT_EQ(delivery.Status(), "Invalid data has been intercepted, download will resume.");
    EXPECT_TRUE(delivery.HasLine("Invalid data has been intercepted, download will resume."));
    EXPECT_TRUE(delivery.HasLine("  Exception Invalid data has been intercepted, download will resume. "));
    EXPECT_EQ(SizeAndDigest(ReadFileBytes(AddonFile())), SizeAndDigest(stored));
    EXPECT_TRUE(item.queued.load());
    EXPECT_FALSE(item.downloaded.load());
    EXPECT_TRUE(delivery.installed.empty());
}

TEST_F(DeliveryTest, StalledServerTimesOutKeepsTheVerifiedBlocksAndResumes) {
    // The time-out is the subject: it must fire only after the two whole blocks the server sent
    // before it fell silent have been read, however loaded the machine is. Sending 2 MiB over
    // loopback takes milliseconds; ten times the normal load still leaves a wide margin.
    NetworkTimeoutScope timeout(4000);
    {
        // The 1000 bytes after the second block cannot be verified without the rest of their
        // block, so they must not reach the file, which ends at 2097152 bytes.
        ItemServer stalled(kItemBytes, info, 2 * kMiB + 1000, true);
        delivery.SetServerHost(FromUtf8(stalled.Base()));
        TestItem item("Item", "/download/Item.bin", false);
        const YDownloadResult result = delivery.DownloadItem(item);
        EXPECT_EQ(fs::file_size(AddonFile()), uint64_t(2 * kMiB));
        // The broken attempt made progress, which the job driver does not count as failing.
        EXPECT_EQ(result.outcome, YDownloadResult::kIncomplete);
        EXPECT_EQ(result.newBlocks, 2);
        EXPECT_TRUE(item.queued.load());
        EXPECT_TRUE(delivery.installed.empty());
    }
    ItemServer whole(kItemBytes, info, -1, false);
    delivery.SetServerHost(FromUtf8(whole.Base()));
    TestItem item("Item", "/download/Item.bin", false);
    // newBlocks counts what this call added: eleven blocks in the item less the two already stored
    // gives nine.
    EXPECT_EQ(delivery.DownloadItem(item).newBlocks, 9);
    EXPECT_EQ(whole.DataRanges(), std::vector<std::string>{"2097152"});
    EXPECT_EQ(SizeAndDigest(ReadFileBytes(AddonFile())), SizeAndDigest(kItemBytes));
}

TEST_F(DeliveryTest, StoredPartIsCutToWholeBlocksBeforeTheRequest) {
    // A size on a block border is used as it is, and one byte more is cut back to 3145728. The
    // third file, 11 MiB, is longer than the item; it goes back to 10485760, the last border
    // inside the item, so the short final block is fetched again.
    struct Case {
        int64_t stored;
        std::string range;
        bool fixed;
    } cases[] = {{3145728, "3145728", false}, {3145729, "3145728", true}, {11 * kMiB, "10485760", true}};
    for (const Case& c : cases) {
        // A delivery object for each case keeps the logs apart; otherwise a fixing line of one
        // case would satisfy the check of a later one.
        TestDelivery local;
        local.SetDownloadFolder(FromUtf8(temp / "Downloads"));
        WriteFileBytes(AddonFile(),
                       c.stored <= int64_t(kItemBytes.size())
                           ? kItemBytes.substr(0, size_t(c.stored))
                           : kItemBytes + std::string(size_t(c.stored) - kItemBytes.size(), 'x'));
        ItemServer whole(kItemBytes, info, -1, false);
        local.SetServerHost(FromUtf8(whole.Base()));
        TestItem item("Item", "/download/Item.bin", false);
        local.DownloadItem(item);
        EXPECT_EQ(whole.DataRanges(), std::vector<std::string>{c.range}) << c.stored;
        EXPECT_EQ(local.HasLine("  fixing to " + c.range + " bytes"), c.fixed) << c.stored;
        EXPECT_EQ(local.HasLine("  too big or incorrect size, " + std::to_string(c.stored) + " bytes"),
                  c.fixed);
        EXPECT_EQ(SizeAndDigest(ReadFileBytes(AddonFile())), SizeAndDigest(kItemBytes));
        fs::remove(AddonFile());
    }
}

TEST_F(DeliveryTest, CorruptBlockFiveKeepsExactlyFiveMiBAndTheNextCallResumesThere) {
    kwtest::NginxServer nginx;
    std::string corrupt = kItemBytes;
    // The flipped bit lies in block 5 counted from 0, so blocks 0 to 4 pass and 5 * 1048576 =
    // 5242880 bytes remain.
    corrupt[size_t(5 * kMiB + 17)] ^= 0x40;
    nginx.WriteFile("download/Item.bin", corrupt);
    nginx.WriteFile("download/Item.bin.md5", info);
    delivery.SetServerHost(FromUtf8(nginx.Url("")));
    TestItem item("Item", "/download/Item.bin", false);
    delivery.DownloadItem(item);
    EXPECT_EQ(fs::file_size(AddonFile()), uint64_t(5 * kMiB));
    EXPECT_EQ(delivery.Status(), "Invalid data has been intercepted, download will resume.");
    EXPECT_TRUE(delivery.HasLine("Invalid data has been intercepted, download will resume."));
    EXPECT_TRUE(delivery.installed.empty());

    nginx.WriteFile("download/Item.bin", kItemBytes);
    delivery.DownloadItem(item);
    // The stored part already ends on a block border, so the second call must take it up without
    // cutting anything off.
    EXPECT_FALSE(delivery.HasLine("  fixing to 5242880 bytes"));
    EXPECT_EQ(SizeAndDigest(ReadFileBytes(AddonFile())), SizeAndDigest(kItemBytes));
}

TEST_F(DeliveryTest, CompleteLookingFileIsCheckedBeforeItIsInstalled) {
    std::string wrong = kItemBytes;
    // The file has the right size, so only the digests can show the damage in block 7. Fetching
    // starts there, at 7 * 1048576 = 7340032, and the blocks before it are kept.
    wrong[size_t(7 * kMiB + 3)] ^= 1;
    WriteFileBytes(AddonFile(), wrong);
    WriteFileBytes(AddonFile() + ".md5", info);
    ItemServer whole(kItemBytes, info, -1, false);
    delivery.SetServerHost(FromUtf8(whole.Base()));
    TestItem item("Item", "/download/Item.bin", false);
    delivery.DownloadItem(item);
    EXPECT_EQ(whole.DataRanges(), std::vector<std::string>{"7340032"});
    EXPECT_EQ(SizeAndDigest(ReadFileBytes(AddonFile())), SizeAndDigest(kItemBytes));

    // Now complete and matching: no connection at all.
    TestItem again("Item", "/download/Item.bin", false);
    delivery.DownloadItem(again);
    // The count is still that of the first call, so no further data was requested, yet the item is
    // handed over for installation a second time.
    EXPECT_EQ(whole.DataRanges().size(), 1u);
    EXPECT_TRUE(delivery.HasLine("  finished!"));
    EXPECT_EQ(delivery.Status(), "Download of Item finished succesfully");
    EXPECT_EQ(delivery.installed.size(), 2u);
}

TEST_F(DeliveryTest, SecurityInfoFaultsAreReportedAsAttemptsWithoutProgress) {
    kwtest::NginxServer nginx;
    nginx.WriteFile("download/Item.bin", kItemBytes);
    delivery.SetServerHost(FromUtf8(nginx.Url("")));
    TestItem item("Item", "/download/Item.bin", false);
    // Failed attempts without progress: the job driver backs off and counts them.
    for (int i = 0; i < 3; ++i) {
        const YDownloadResult result = delivery.DownloadItem(item);
        EXPECT_EQ(result.outcome, YDownloadResult::kIncomplete);
        EXPECT_EQ(result.newBlocks, 0);
    }
    // A 404 leaves the security info file empty, and an empty one is reported as such.
    EXPECT_EQ(delivery.Status(), "Cannot download security info for Item (Security info is empty.)");
    EXPECT_TRUE(delivery.HasLine("   Cannot download security info for Item (Security info is empty.)"));
    EXPECT_TRUE(delivery.HasLine("  Cannot download the file. HTTP/1.1 404 Not Found"));
    EXPECT_FALSE(fs::exists(AddonFile() + ".md5"));
    EXPECT_TRUE(item.queued.load());

    // An empty size line is reported without a pause. A text that ends after the size, or one that
    // lacks the last digest, pauses once and announces another try. For the latter, the search
    // starts before the final newline and finds the one ahead of the last line, leaving ten
    // digests for eleven blocks.
    struct Case {
        std::string text;
        std::string status;
        int pauses;
    } cases[] = {
        {"x\n\nc\n", "Corrupt security info for Item.", 0},
        {"x\n11010048\n", "Corrupt security info for Item, trying to re-download!", 1},
        {info.substr(0, info.rfind('\n', info.size() - 2) + 1),
         "Corrupt security info for Item, trying to re-download!", 1},
    };
    for (const Case& c : cases) {
        nginx.WriteFile("download/Item.bin.md5", c.text);
        // The counter runs on through the cases, so the difference is what belongs to this one.
        const int before = delivery.pauses;
        delivery.DownloadItem(item);
        EXPECT_EQ(delivery.Status(), c.status);
        EXPECT_EQ(delivery.pauses - before, c.pauses);
        // Bad security info must not stay on disk, or the next attempt could take it up again
        // instead of asking the server.
        EXPECT_FALSE(fs::exists(AddonFile() + ".md5"));
        // No item data may be stored while there is nothing to verify it against; a file that
        // exists but is empty is accepted.
        EXPECT_FALSE(fs::exists(AddonFile()) && fs::file_size(AddonFile()) > 0);
    }
}

TEST_F(DeliveryTest, OverrideFolderFilesAreVerifiedAndTheSourceIsNeverWritten) {
    const std::string source = temp / "Override";
    WriteFileBytes(source + "/Item.bin", kItemBytes);
    WriteFileBytes(source + "/Item.bin.md5", info);
    const auto before = fs::last_write_time(source + "/Item.bin");
    // The host points to a port where no test server listens, so the item can arrive only through
    // the override folder.
    delivery.SetServerHost("http://127.0.0.1:1");
    delivery.SetLocalSourceFolder(FromUtf8(source));
    TestItem item("Item", "/download/Item.bin", false);
    delivery.DownloadItem(item);
    EXPECT_EQ(SizeAndDigest(ReadFileBytes(AddonFile())), SizeAndDigest(kItemBytes));
    EXPECT_EQ(delivery.installed, std::vector<std::string>{AddonFile()});

    // A source whose content does not match its security info is never installed, and stays as it was.
    fs::remove(AddonFile());
    std::string wrong = kItemBytes;
    // The damage is in block 0, so the very first check fails and no part of the source is
    // accepted.
    wrong[10] ^= 1;
    WriteFileBytes(source + "/Item.bin", wrong);
    const auto changed = fs::last_write_time(source + "/Item.bin");
    TestItem bad("Item", "/download/Item.bin", false);
    delivery.DownloadItem(bad);
    EXPECT_EQ(delivery.Status(), "Invalid data has been intercepted, download will resume.");
    EXPECT_EQ(delivery.installed.size(), 1u);
    EXPECT_EQ(ReadFileBytes(source + "/Item.bin"), wrong);
    EXPECT_EQ(fs::last_write_time(source + "/Item.bin"), changed);
    (void)before;

    TestItem missing("Other", "/download/Other.bin", false);
    // The security info is present for this item, so the download gets past it and the missing
    // data file itself is what gets reported.
    WriteFileBytes(source + "/Other.bin.md5", info);
    delivery.DownloadItem(missing);
    EXPECT_EQ(delivery.Status(), "Local file " + source + "/Other.bin does not exist!");
}

TEST_F(DeliveryTest, PackageFolderFromTheServerCannotLeaveTheDataFolder) {
    TestItem item("Evil", "/download/PKG/x.pkgm", true, "PKG/../../../outside");
    delivery.SetServerHost("http://127.0.0.1:1");
    delivery.DownloadItem(item);
    EXPECT_EQ(delivery.Status(), "Invalid item folder PKG/../../../outside.");
    EXPECT_FALSE(fs::exists(temp / "outside"));
}

TEST_F(DeliveryTest, OfflineAddonsAreRefusedWithTheirTexts) {
    // The switch is static; it is set back at the end of the test, and SetUp clears it before each
    // test of the fixture as well.
    YDelivery::SetOffline(true);
    delivery.SetServerHost("http://127.0.0.1:1");
    TestItem item("Item", "/download/Item.bin", false);
    delivery.DownloadItem(item);
    EXPECT_EQ(delivery.Status().rfind("Cannot download Item addon in offline mode. Addon is not present", 0),
              0u);
    WriteFileBytes(AddonFile() + ".md5", info);
    // One verified MiB of the item is on disk now, which leads to the other refusal text: offline,
    // an incomplete addon cannot be continued.
    WriteFileBytes(AddonFile(), kItemBytes.substr(0, kMiB));
    delivery.DownloadItem(item);
    EXPECT_EQ(delivery.Status(),
              "Cannot download Item addon in offline mode. You have to install this addon manually "
              "by clicking button 'Install manually/3rd party addons'.");
    EXPECT_TRUE(item.installAfterDownload.load());
    YDelivery::SetOffline(false);
}

TEST_F(DeliveryTest, StopRequestsEndAfterAVerifiedBlock) {
    kwtest::NginxServer nginx;
    nginx.WriteFile("download/Item.bin", kItemBytes);
    nginx.WriteFile("download/Item.bin.md5", info);
    delivery.SetServerHost(FromUtf8(nginx.Url("")));
    delivery.workerStopCounter.store(1);
    TestItem item("Item", "/download/Item.bin", false);
    delivery.DownloadItem(item);
    EXPECT_EQ(delivery.Status(), "Download manager is being closed.");
    delivery.workerStopCounter.store(0);

    // A waiting job makes an addon give way after each stored block.
    delivery.offlineJobKind.store(1);
    delivery.DownloadItem(item);
    EXPECT_EQ(fs::file_size(AddonFile()), uint64_t(kMiB));
    delivery.offlineJobKind.store(0);
    // An item that is no longer queued is the third reason to stop. The stored file keeps its one
    // block, so nothing more is written for it.
    item.queued.store(false);
    delivery.DownloadItem(item);
    EXPECT_EQ(delivery.Status(), "Download has been stopped.");
    EXPECT_EQ(fs::file_size(AddonFile()), uint64_t(kMiB));
}

TEST_F(DeliveryTest, EngineAddonItemIsFetchedThroughItsAdapter) {
    kwtest::NginxServer nginx;
    nginx.WriteFile("download/addons/Item.bin", kItemBytes);
    // The security info has a name other than the data file's with .md5 added, so the download
    // succeeds only if the adapter passes on the md5 attribute.
    nginx.WriteFile("download/addons/Item.bin.sum", info);
    delivery.SetServerHost(FromUtf8(nginx.Url("")));
    YXMLItem element("addon");
    element.SetAttribute("name", TextValue(YString("Item")));
    element.SetAttribute("url", TextValue(YString("/download/addons/Item.bin")));
    element.SetAttribute("md5", TextValue(YString("/download/addons/Item.bin.sum")));
    YXMLItem state("Item");
    // The install item is given pointers to element and state and the adapter wraps the item, so
    // they are declared in this order and destroyed in reverse.
    YInstallItem addon(&delivery, &element, &state);
    addon.SetQueued(true);
    YDeliveryInstallItem item(addon);
    delivery.DownloadItem(item);
    EXPECT_EQ(SizeAndDigest(ReadFileBytes(AddonFile())), SizeAndDigest(kItemBytes));
    // The folder addons from the URL is not repeated on disk: the file goes straight into the
    // download folder, and path and flags have to arrive in the engine's item behind the adapter.
    EXPECT_EQ(Utf8(addon.GetLocalFilePath()), AddonFile());
    EXPECT_TRUE(addon.IsDownloaded());
    EXPECT_FALSE(addon.IsQueued());
    EXPECT_EQ(delivery.installed.size(), 1u);
}
