// A 256 MiB download over loopback from a private nginx through YHTTPStream, beside curl fetching
// the same file, both as whole processes (this program's tool mode "fetch") in interleaved pairs,
// and the time that SendRequest needs to write a request and parse a typical reply header.
//
// The download reads the body in 1 MiB pieces, as the package downloads do, and drops it; curl
// writes to /dev/null. Both therefore measure the transfer alone. The file is served from the
// page cache after the first run.

#include "support/BenchSupport.h"
#include "support/PairedRuns.h"
#include "support/NginxServer.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "net/YHTTPStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace bench;

constexpr int64_t kFileSize = int64_t{256} << 20;
constexpr int64_t kPiece = int64_t{1} << 20;

kwtest::NginxServer& Server() {
    static std::unique_ptr<kwtest::NginxServer> server = [] {
        auto created = std::make_unique<kwtest::NginxServer>();
        std::string block(static_cast<std::size_t>(kPiece), '\0');
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 13);
        std::string content;
        content.reserve(static_cast<std::size_t>(kFileSize));
        for (int64_t i = 0; i < kFileSize / kPiece; ++i) content += block;
        created->WriteFile("package.bin", content);
        return created;
    }();
    return *server;
}

YString Text(const std::string& utf8) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<int64_t>(utf8.size()));
}

// The body goes into a block that starts on a page, as the package downloads receive it. A
// vector's storage starts 16 bytes past a page, where the kernel's copy out of the page cache runs
// at a third of its speed.
struct PageBlock {
    static constexpr std::align_val_t kAlignment{4096};
    uint8_t* data = static_cast<uint8_t*>(::operator new[](static_cast<std::size_t>(kPiece), kAlignment));
    PageBlock() = default;
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;
    ~PageBlock() { ::operator delete[](data, kAlignment); }
};

// The tool mode "fetch URL": reads the body in 1 MiB pieces and drops it; fails unless the whole
// file came.
const bool kFetchTool = AddToolMode("fetch", [](const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return 2;
    try {
        YHTTPStream http;
        http.Open(Text(arguments[0]));
        if (!http.SendRequest(5)) return 1;
        PageBlock buffer;
        int64_t total = 0;
        for (;;) {
            const int64_t read = http.Read(buffer.data, kPiece);
            if (read < 1) break;
            total += read;
            if (read < kPiece) break;
        }
        return total == kFileSize ? 0 : 1;
    } catch (const YException&) {
        return 1;
    }
});

void BM_Download_YHTTPStream_vs_curl(benchmark::State& state) {
    const std::string url = Server().Url("/package.bin");
    const std::string ours = ToolCommand("fetch", {url});
    const std::string curl = "curl -s -f -o /dev/null " + Quoted(url);
    RunPairs(state, {[&] { return TimeCommand(ours); }, {}}, {[&] { return TimeCommand(curl); }, {}});
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

// A peer in memory: the request goes nowhere and the reply header comes from a string, so the
// figure is the head's writing and the header's parsing without the network.
class ReplayStream : public YHTTPStream {
public:
    explicit ReplayStream(const std::string& reply) : m_reply(reply) {}
    void Write(const void*, int64_t) override {}
    int64_t Read(void* buffer, int64_t count) override {
        const int64_t left = static_cast<int64_t>(m_reply.size()) - m_position;
        if (left <= 0) return -1;
        const int64_t taken = count < left ? count : left;
        std::memcpy(buffer, m_reply.data() + m_position, static_cast<std::size_t>(taken));
        m_position += taken;
        return taken;
    }
    // The reply header is read a line at a time: up to and with the first delimiter.
    int64_t ReadThrough(void* buffer, int64_t count, uint8_t delimiter, uint8_t otherDelimiter) override {
        int64_t taken = 0;
        auto* out = static_cast<uint8_t*>(buffer);
        while (taken < count && m_position < static_cast<int64_t>(m_reply.size())) {
            const auto byte = static_cast<uint8_t>(m_reply[static_cast<std::size_t>(m_position++)]);
            out[taken++] = byte;
            if (byte == delimiter || byte == otherDelimiter) break;
        }
        return taken > 0 ? taken : -1;
    }

private:
    std::string m_reply;
    int64_t m_position = 0;
};

const std::string kTypicalReply = "HTTP/1.1 206 Partial Content\r\n"
                                  "Server: nginx/1.22.1\r\n"
                                  "Date: Thu, 17 Dec 2026 12:00:00 GMT\r\n"
                                  "Content-Type: application/octet-stream\r\n"
                                  "Content-Length: 268435356\r\n"
                                  "Last-Modified: Thu, 17 Dec 2026 11:00:00 GMT\r\n"
                                  "Connection: close\r\n"
                                  "ETag: \"6762a0b0-10000000\"\r\n"
                                  "Content-Range: bytes 100-268435455/268435456\r\n\r\n";

void BM_ParseReplyHeader(benchmark::State& state) {
    for (auto _ : state) {
        ReplayStream http(kTypicalReply);
        http.SetRequestHeader("Range", "bytes=100-");
        benchmark::DoNotOptimize(http.SendRequest(5));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTypicalReply.size()));
}

BENCHMARK(BM_Download_YHTTPStream_vs_curl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ParseReplyHeader)->Unit(benchmark::kMicrosecond);

const bool kSummary = AddSummary([](const Runs& runs) {
    const auto* download = FindRun(runs, "BM_Download_YHTTPStream_vs_curl");
    const auto* parse = FindRun(runs, "BM_ParseReplyHeader");
    std::printf("\nHTTP: a %lld MiB loopback download from nginx, whole process against whole process\n",
                static_cast<long long>(kFileSize >> 20));
    if (download)
        std::printf("  YHTTPStream (1 MiB reads) vs curl -o /dev/null: %s (goal: at least 0.90)\n",
                    PairedText(download).c_str());
    if (parse)
        std::printf("  request head and a %zu-byte reply header: %.2f us\n", kTypicalReply.size(),
                    SecondsOf(parse) * 1e6);
});

} // namespace
