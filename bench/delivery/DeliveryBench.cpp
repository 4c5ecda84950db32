// The verified download of one 256 MiB file from nginx on loopback (every 1 MiB block digested
// while it arrives) beside `curl -o f URL && md5sum f` in the same run, a resume from 50 %, and the
// MD5 of every 1 MiB block beside `openssl dgst -md5` of the whole file.

#include "delivery/YDelivery.h"
#include "support/BenchSupport.h"
#include "support/NginxServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace bench;

constexpr int64_t kSize = int64_t{256} << 20;
constexpr int64_t kMiB = 1048576;

class BenchItem : public YDeliveryItem {
public:
    void GetName(YString& out) const override { out = YString("Bench"); }
    bool IsPackage() const override { return false; }
    void BeginDownload() override {}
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
    bool IsInstallAfterDownload() const override { return true; }
    void SetInstallAfterDownload(bool) override {}
    bool IsFreshDownload() const override { return false; }
    void SetFreshDownload(bool) override {}
    YXMLItem* GetCurrentVersionNode() const override { return nullptr; }
    YXMLItem* GetPendingVersionNode() const override { return nullptr; }
    void SetLocalFile(const YString&, const YString&) override {}

private:
    bool m_queued = true;
    bool m_downloaded = false;
};

// The file, its security info and the server, made once.
struct Fixture {
    Fixture() {
        bytes.resize(size_t(kSize));
        uint64_t seed = 0x9E3779B97F4A7C15u;
        for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            for (int k = 0; k < 8; ++k) bytes[i + size_t(k)] = char(seed >> (8 * k));
        }
        std::string info = "-\n" + std::to_string(kSize) + "\nblocks\n";
        for (int64_t at = 0; at < kSize; at += kMiB) {
            YString digest = YSecurityInfo::DigestText(bytes.data() + at, kMiB);
            for (int32_t i = 0; i < digest.GetLength(); ++i) info.push_back(char(digest.GetAt(i)));
            info.push_back('\n');
        }
        nginx.WriteFile("download/bench.bin", bytes);
        nginx.WriteFile("download/bench.bin.md5", info);
        folder = nginx.Folder() + "/client";
        fs::create_directories(folder);
    }
    std::string bytes;
    kwtest::NginxServer nginx;
    std::string folder;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

double Run(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One verified download; with half, the first 128 MiB are already stored.
void Download(benchmark::State& state, bool half) {
    Fixture& fixture = Shared();
    const std::string file = fixture.folder + "/bench.bin";
    for (auto _ : state) {
        fs::remove(file);
        if (half) std::ofstream(file, std::ios::binary).write(fixture.bytes.data(), kSize / 2);
        YDelivery delivery;
        delivery.SetServerHost(YString::FromCString(fixture.nginx.Url("").c_str()));
        delivery.SetDownloadFolder(YString::FromCString(fixture.folder.c_str()));
        BenchItem item;
        const auto start = std::chrono::steady_clock::now();
        delivery.DownloadItem(item);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!item.IsDownloaded() || fs::file_size(file) != uint64_t(kSize))
            state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(state.iterations() * (half ? kSize / 2 : kSize));
}

void BM_VerifiedDownload(benchmark::State& state) { Download(state, false); }
BENCHMARK(BM_VerifiedDownload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_VerifiedResumeFromHalf(benchmark::State& state) { Download(state, true); }
BENCHMARK(BM_VerifiedResumeFromHalf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_CurlThenMd5sum(benchmark::State& state) {
    Fixture& fixture = Shared();
    const std::string file = fixture.folder + "/curl.bin";
    const std::string command = "curl -s -o " + file + " " + fixture.nginx.Url("/download/bench.bin") +
                                " && md5sum " + file + " >/dev/null";
    for (auto _ : state) {
        fs::remove(file);
        const double seconds = Run(command);
        if (seconds < 0) state.SkipWithError("curl or md5sum failed");
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_CurlThenMd5sum)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_BlockMD5(benchmark::State& state) {
    const std::string& bytes = Shared().bytes;
    for (auto _ : state) {
        for (int64_t at = 0; at < kSize; at += kMiB)
            benchmark::DoNotOptimize(YSecurityInfo::DigestText(bytes.data() + at, kMiB));
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_BlockMD5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OpensslMd5(benchmark::State& state) {
    const std::string command =
        "openssl dgst -md5 " + Shared().nginx.Root() + "/download/bench.bin >/dev/null";
    for (auto _ : state) {
        const double seconds = Run(command);
        if (seconds < 0) state.SkipWithError("openssl failed");
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_OpensslMd5)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

const bool kSummary = AddSummary([](const Runs& runs) {
    const double download = SecondsOf(FindRun(runs, "BM_VerifiedDownload"));
    const double pair = SecondsOf(FindRun(runs, "BM_CurlThenMd5sum"));
    const double resume = SecondsOf(FindRun(runs, "BM_VerifiedResumeFromHalf"));
    const double blocks = SecondsOf(FindRun(runs, "BM_BlockMD5"));
    const double openssl = SecondsOf(FindRun(runs, "BM_OpensslMd5"));
    std::printf("\nVerified download of 256 MiB from nginx on loopback (ratio above 1: ours is faster)\n");
    if (download > 0 && pair > 0)
        std::printf("  DownloadItem %.3f s, curl && md5sum %.3f s, ratio %.2f (goal: above 1)\n", download,
                    pair, pair / download);
    if (resume > 0) std::printf("  resume from 50 %%: %.3f s for the second 128 MiB\n", resume);
    if (blocks > 0 && openssl > 0)
        std::printf("  MD5 per 1 MiB block %.3f s, openssl dgst -md5 %.3f s, ratio %.2f\n", blocks, openssl,
                    openssl / blocks);
});

} // namespace
