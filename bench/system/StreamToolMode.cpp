// This program doubles as a small command-line tool, so that our streams can be timed as a whole
// process beside the system's tools, through the same pipe: started with KW_STREAM_TOOL set to a
// mode and KW_STREAM_TOOL_FILE to a file, it does the one job and ends before any benchmark runs.
//
//   md5      prints the file's MD5 digest and its name, as md5sum does
//   inflate  writes the zlib-compressed file's data to standard output
//   bunzip2  writes the bzip2-compressed file's data to standard output
//   zlib9, zlib1, bzip2  write the file compressed (zlib at quality 100 or 20, bzip2 at 100) to
//            standard output, through our streams in the 64 KiB steps of their callers

#include "SystemBenchSupport.h"

#include "core/YException.h"
#include "system/streams/YBZIP2Stream.h"
#include "system/streams/YFileStream.h"
#include "system/streams/YMD5Stream.h"
#include "core/streams/YZLIBStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <unistd.h>

namespace system_bench {
namespace {

constexpr const char* kModeVariable = "KW_STREAM_TOOL";
constexpr const char* kFileVariable = "KW_STREAM_TOOL_FILE";
constexpr int64_t kOutputPiece = 128 * 1024;

bool WriteOut(const uint8_t* bytes, int64_t count) {
    while (count > 0) {
        const ssize_t written = write(1, bytes, static_cast<std::size_t>(count));
        if (written <= 0) return false;
        bytes += written;
        count -= written;
    }
    return true;
}

template <typename Decompressor> bool Decompress(YStream& file) {
    Decompressor stream;
    stream.Init(&file, false, 100);
    const auto piece = std::make_unique<uint8_t[]>(static_cast<std::size_t>(kOutputPiece));
    for (int64_t read; (read = stream.Read(piece.get(), kOutputPiece)) > 0;)
        if (!WriteOut(piece.get(), read)) return false;
    return true;
}

// Writes what a compressor hands on to standard output.
class StandardOutput : public YStream {
public:
    void Write(const void* data, int64_t count) override {
        if (!WriteOut(static_cast<const uint8_t*>(data), count))
            throw YException(YString::FromCString("Could not write to standard output."));
    }
    void Flush() override {}
};

template <typename Compressor> bool Compress(YStream& file, int32_t quality) {
    StandardOutput out;
    Compressor stream;
    stream.Init(&out, true, quality);
    const auto piece = std::make_unique<uint8_t[]>(65536);
    for (int64_t read; (read = file.Read(piece.get(), 65536)) > 0;) stream.Write(piece.get(), read);
    if constexpr (std::is_same_v<Compressor, YZLIBStream>)
        stream.FinishDeflate();
    else
        stream.Finish();
    stream.End();
    return true;
}

bool Digest(YStream& file, const char* path) {
    YMD5Stream md5;
    md5.WriteFromStream(file);
    md5.Finish();
    static constexpr char kDigits[] = "0123456789abcdef";
    char line[33];
    for (int i = 0; i < 16; ++i) {
        const uint8_t byte = static_cast<uint8_t>(md5.GetState()[i / 4] >> (8 * (i % 4)));
        line[2 * i] = kDigits[byte >> 4];
        line[2 * i + 1] = kDigits[byte & 15];
    }
    line[32] = 0;
    std::printf("%s  %s\n", line, path);
    return std::fflush(stdout) == 0;
}

int RunTool(const char* mode, const char* path) {
    try {
        YFileStream file(YString::FromCString(path), YFileStream::kRead);
        bool ok = false;
        if (std::strcmp(mode, "md5") == 0)
            ok = Digest(file, path);
        else if (std::strcmp(mode, "inflate") == 0)
            ok = Decompress<YZLIBStream>(file);
        else if (std::strcmp(mode, "bunzip2") == 0)
            ok = Decompress<YBZIP2Stream>(file);
        else if (std::strcmp(mode, "zlib9") == 0)
            ok = Compress<YZLIBStream>(file, 100);
        else if (std::strcmp(mode, "zlib1") == 0)
            ok = Compress<YZLIBStream>(file, 20);
        else if (std::strcmp(mode, "bzip2") == 0)
            ok = Compress<YBZIP2Stream>(file, 100);
        return ok ? 0 : 1;
    } catch (const YException&) {
        return 2;
    }
}

const bool kToolMode = [] {
    const char* mode = std::getenv(kModeVariable);
    if (!mode) return false;
    const char* path = std::getenv(kFileVariable);
    std::_Exit(path ? RunTool(mode, path) : 2);
}();

} // namespace

std::string OwnToolCommand(const std::string& mode, const std::string& path) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return "false";
    return std::string(kModeVariable) + "=" + mode + " " + kFileVariable + "='" + path + "' '" +
           std::string(self, static_cast<std::size_t>(length)) + "'";
}

} // namespace system_bench
