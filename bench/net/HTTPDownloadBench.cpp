// A 256 MiB download over loopback from a private nginx through YHTTPStream, beside curl fetching
// the same file in the same run, and the time that SendRequest needs to write a request and parse
// a typical reply header.
//
// The download reads the body in 1 MiB pieces, as the package downloads do, and drops it; curl
// writes to /dev/null. Both therefore measure the transfer alone. The file is served from the
// page cache after the first run.

#include "support/BenchSupport.h"
#include "support/NginxServer.h"

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "net/YHTTPStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

void BM_Download_YHTTPStream(benchmark::State& state) {
    const YString url = Text(Server().Url("/package.bin"));
    std::vector<uint8_t> buffer(static_cast<std::size_t>(kPiece));
    for (auto _ : state) {
        YHTTPStream http;
        http.Open(url);
        if (!http.SendRequest(5)) {
            state.SkipWithError("the request failed");
            return;
        }
        int64_t total = 0;
        for (;;) {
            const int64_t read = http.Read(buffer.data(), kPiece);
            if (read < 1) break;
            total += read;
            if (read < kPiece) break;
        }
        if (total != kFileSize) {
            state.SkipWithError("the body was cut short");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_Download_curl(benchmark::State& state) {
    const std::string command = "curl -s -f -o /dev/null '" + Server().Url("/package.bin") + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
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

BENCHMARK(BM_Download_YHTTPStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_Download_curl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_ParseReplyHeader)->Unit(benchmark::kMicrosecond);

const bool kSummary = AddSummary([](const Runs& runs) {
    const auto* ours = FindRun(runs, "BM_Download_YHTTPStream");
    const auto* curl = FindRun(runs, "BM_Download_curl");
    const auto* parse = FindRun(runs, "BM_ParseReplyHeader");
    std::printf("\nHTTP: a %lld MiB loopback download from nginx\n", static_cast<long long>(kFileSize >> 20));
    if (ours) std::printf("  YHTTPStream (1 MiB reads)        %8.1f MB/s\n", CounterOf(ours, "bytes_per_second") / 1e6);
    if (curl) std::printf("  curl -o /dev/null                %8.1f MB/s\n", CounterOf(curl, "bytes_per_second") / 1e6);
    if (ours && curl)
        std::printf("  YHTTPStream / curl               %8.2f  (goal: at least 0.90)\n",
                    CounterOf(ours, "bytes_per_second") / CounterOf(curl, "bytes_per_second"));
    if (parse)
        std::printf("  request head and a %zu-byte reply header: %.2f us\n", kTypicalReply.size(),
                    SecondsOf(parse) * 1e6);
});

} // namespace
