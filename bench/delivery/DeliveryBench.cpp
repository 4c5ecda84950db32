// The verified download of one 256 MiB file from nginx on loopback (every 1 MiB block digested
// while it arrives) beside `curl -o f URL && md5sum f`, a resume from 50 %, and the MD5 of every
// 1 MiB block beside `openssl dgst -md5` of the whole file. Ours and the anchor run as whole
// processes (this program's tool modes "download" and "blockmd5"), in interleaved pairs.

#include "delivery/YDelivery.h"
#include "support/BenchSupport.h"
#include "support/PairedRuns.h"
#include "core/YException.h"
#include "system/files/HostPath.h"
#include "system/streams/YFileStream.h"
#include "support/NginxServer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace bench;

// The cast comes before the shift so that the arithmetic is done in 64 bits; the result is
// 268435456 bytes, or 256 blocks of kMiB.
constexpr int64_t kSize = int64_t{256} << 20;
constexpr int64_t kMiB = 1048576;

// The smallest item the delivery can work on. Only the queued and downloaded flags hold state; the
// other setters drop their value. DownloadInto reads the downloaded flag afterwards as the
// outcome.
class BenchItem : public YDeliveryItem {
public:
    void GetName(YString& out) const override { out = YString("Bench"); }
    bool IsPackage() const override { return false; }
    void BeginDownload() override {}
    // This path and the one of the security info must match the names under which Fixture writes
    // the two files below the server's root.
    void GetURL(YString& out) const override { out = YString("/download/bench.bin"); }
    void GetRelativeFolder(YString& out, bool) const override { out = YString(); }
    void GetSecurityInfoURL(YString& out) const override { out = YString("/download/bench.bin.md5"); }
    void UpdateStateTexts() override {}
    float GetProgressShare(float, float) const override { return 0; }
    bool IsQueued() const override { return m_queued; }
    void SetQueued(bool value) override { m_queued = value; }
    void SetDownloading(bool) override {}
    bool IsDownloaded() const override { return m_downloaded; }
    void SetDownloaded(bool value) override { m_downloaded = value; }
    // The file is kept as it arrives: the benchmark times the verified download alone.
    bool IsInstallAfterDownload() const override { return false; }
    void SetInstallAfterDownload(bool) override {}
    bool IsFreshDownload() const override { return false; }
    void SetFreshDownload(bool) override {}
    YXMLItem* GetCurrentVersionNode() const override { return nullptr; }
    YXMLItem* GetPendingVersionNode() const override { return nullptr; }
    void SetLocalFile(const YString&, const YString&) override {}

private:
    bool m_queued = true;
    // Starts false and changes only through SetDownloaded, so a true value after the download was
    // put there during it.
    bool m_downloaded = false;
};

// The file, its security info and the server, made once.
struct Fixture {
    // Fills the buffer, digests it block by block and places both files under the server's root
    // before any benchmark asks for them.
    Fixture() {
        bytes.resize(size_t(kSize));
        uint64_t seed = 0x9E3779B97F4A7C15u;
        for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            // Each 64-bit step wraps on overflow and gives eight bytes, lowest first. The size is
            // a multiple of eight, so no byte is left unfilled.
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            for (int k = 0; k < 8; ++k) bytes[i + size_t(k)] = char(seed >> (8 * k));
        }
        // The text has a "-" line, the size 268435456, the word "blocks" and then one digest line
        // for each of the 256 blocks, in file order.
        std::string info = "-\n" + std::to_string(kSize) + "\nblocks\n";
        for (int64_t at = 0; at < kSize; at += kMiB) {
            // Each call digests a full kMiB, which stays within the buffer only because kSize is a
            // multiple of it. Another size would need a shorter last block.
            YString digest = YSecurityInfo::DigestText(bytes.data() + at, kMiB);
            for (int32_t i = 0; i < digest.GetLength(); ++i) info.push_back(char(digest.GetAt(i)));
            info.push_back('\n');
        }
        nginx.WriteFile("download/bench.bin", bytes);
        nginx.WriteFile("download/bench.bin.md5", info);
        folder = nginx.Folder() + "/client";
        fs::create_directories(folder);
    }
    // Kept after the file is written, because the resume benchmark stores the first half from it.
    std::string bytes;
    kwtest::NginxServer nginx;
    std::string folder;
};

// Built on the first call, not at program start. The tool modes do not call it, so a child process
// neither fills 256 MiB nor starts a server of its own.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// One verified download into the folder as a tool mode ("download SERVER FOLDER"); fails unless
// the item ends downloaded and whole.
bool DownloadInto(const std::string& server, const std::string& folder) {
    YDelivery delivery;
    delivery.SetServerHost(YString::FromCString(server.c_str()));
    delivery.SetDownloadFolder(YString::FromCString(folder.c_str()));
    BenchItem item;
    delivery.DownloadItem(item);
    // The flag is tested first, since file_size throws when the file does not exist.
    return item.IsDownloaded() && fs::file_size(folder + "/bench.bin") == uint64_t(kSize);
}

// Turns the outcome of a job into an exit code: 0 for success, 1 for false or for a YException,
// whose message goes to stderr. The tool modes return 2 for a wrong number of arguments.
int Reported(const std::function<bool()>& job) {
    try {
        return job() ? 0 : 1;
    } catch (const YException& failure) {
        std::fprintf(stderr, "%s\n", ToHostPath(failure.GetMessage()).c_str());
        return 1;
    }
}

// The constant exists for its initializer, which registers the mode before main runs.
const bool kDownloadTool = AddToolMode("download", [](const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) return 2;
    return Reported([&] { return DownloadInto(arguments[0], arguments[1]); });
});

// The MD5 of every 1 MiB block of the file, read through our file stream ("blockmd5 FILE").
const bool kBlockTool = AddToolMode("blockmd5", [](const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return 2;
    return Reported([&] {
        YFileStream file(YString::FromCString(arguments[0].c_str()), YFileStream::kRead);
        std::vector<char> block(static_cast<size_t>(kMiB));
        int64_t total = 0;
        // The loop ends at the first read of 0 or less. The total grows after each block is
        // digested, by the bytes really read, so short reads are counted correctly.
        for (int64_t read; (read = file.Read(block.data(), kMiB)) > 0; total += read) {
            const YString digest = YSecurityInfo::DigestText(block.data(), read);
            // An MD5 has 16 bytes, hence 32 hexadecimal digits. The test also makes use of the
            // digest.
            if (digest.GetLength() != 32) return false;
        }
        // A file that is too short or too long makes the tool fail, so a time for partial work is
        // not taken for a full one.
        return total == kSize;
    });
});

void BM_VerifiedDownload_vs_CurlMd5sum(benchmark::State& state) {
    Fixture& fixture = Shared();
    const std::string file = fixture.folder + "/bench.bin";
    const std::string curlFile = fixture.folder + "/curl.bin";
    const std::string download = ToolCommand("download", {fixture.nginx.Url(""), fixture.folder});
    // -f makes curl fail on an HTTP error, and && then skips md5sum, so an error page is not
    // digested as if it were the file.
    const std::string curl = "curl -s -f -o " + Quoted(curlFile) + " " +
                             Quoted(fixture.nginx.Url("/download/bench.bin")) + " && md5sum " + Quoted(curlFile) +
                             " >/dev/null";
    // Each side brings a timed command and an untimed clean-up that deletes its own output, so
    // that a complete file from an earlier run does not spare a later one the download.
    RunPairs(state, {[&] { return TimeCommand(download); }, [&] { fs::remove(file); }},
             {[&] { return TimeCommand(curl); }, [&] { fs::remove(curlFile); }});
    fs::remove(curlFile);
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_VerifiedDownload_vs_CurlMd5sum)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The second half of the file after the first 128 MiB were stored; no anchor resumes alike.
void BM_VerifiedResumeFromHalf(benchmark::State& state) {
    Fixture& fixture = Shared();
    const std::string file = fixture.folder + "/bench.bin";
    const std::string download = ToolCommand("download", {fixture.nginx.Url(""), fixture.folder});
    try {
        for (auto _ : state) {
            fs::remove(file);
            // The temporary stream is closed at the end of this statement, so the first 134217728
            // bytes are handed to the system before the child process starts. Only TimeCommand
            // enters the manual time; deleting and rewriting the file do not.
            std::ofstream(file, std::ios::binary).write(fixture.bytes.data(), kSize / 2);
            state.SetIterationTime(TimeCommand(download));
        }
    } catch (const std::exception& failure) {
        // An exception from the file operations or the command marks this benchmark as failed and
        // lets the others run.
        state.SkipWithError(failure.what());
    }
    // Only the missing half is counted, as the first one was already on disk.
    state.SetBytesProcessed(state.iterations() * (kSize / 2));
}
BENCHMARK(BM_VerifiedResumeFromHalf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_BlockMD5_vs_OpensslMd5(benchmark::State& state) {
    const std::string path = Shared().nginx.Root() + "/download/bench.bin";
    const std::string ours = ToolCommand("blockmd5", {path});
    const std::string openssl = "openssl dgst -md5 " + Quoted(path) + " >/dev/null";
    // Both commands only read the served file, so neither side needs a clean-up.
    RunPairs(state, {[&] { return TimeCommand(ours); }, {}}, {[&] { return TimeCommand(openssl); }, {}});
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_BlockMD5_vs_OpensslMd5)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Registered during static initialization like the tool modes. Each line is printed only if its
// benchmark is among the runs, so a filtered run leaves out the rest.
const bool kSummary = AddSummary([](const Runs& runs) {
    std::printf("\nVerified download of 256 MiB from nginx on loopback, whole process against whole process "
                "(ratio above 1: ours is faster)\n");
    if (const auto* download = FindRun(runs, "BM_VerifiedDownload_vs_CurlMd5sum"))
        std::printf("  DownloadItem vs curl && md5sum: %s (goal: above 1)\n", PairedText(download).c_str());
    if (const auto* resume = FindRun(runs, "BM_VerifiedResumeFromHalf"))
        std::printf("  resume from 50 %%: %.3f s for the second 128 MiB (mean of %lld)\n", SecondsOf(resume),
                    static_cast<long long>(resume->iterations));
    if (const auto* blocks = FindRun(runs, "BM_BlockMD5_vs_OpensslMd5"))
        std::printf("  MD5 per 1 MiB block vs openssl dgst -md5: %s\n", PairedText(blocks).c_str());
});

} // namespace
