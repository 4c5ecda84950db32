// libFuzzer target for the security info of a download ("<file>.md5"): the input's first part is
// the security info, its second part a file checked against it block by block and whole, from
// memory and from disk. Reading reports its verdict and never throws; a verdict of valid must
// come with a size and a digest per block. Built by scripts/fuzz only.

#include "FuzzSupport.h"
#include "core/YException.h"
#include "core/streams/YMemoryStream.h"
#include "delivery/YSecurityInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzzsupport::Parts(data, size, 2);
    YMemoryStream text;
    text.AttachBuffer(reinterpret_cast<const uint8_t*>(parts[0].data()), static_cast<int64_t>(parts[0].size()));
    YSecurityInfo info;
    const int32_t verdict = info.Read(text);
    if (verdict != YSecurityInfo::kValid) return 0;
    if (info.GetSize() <= 0 || info.GetBlockCount() < YSecurityInfo::BlockCountFor(info.GetSize())) std::abort();

    const std::string_view file = parts[1];
    for (int64_t block = 0; block < info.GetBlockCount() && block * YSecurityInfo::kBlockSize <= static_cast<int64_t>(file.size()); ++block) {
        const int64_t start = block * YSecurityInfo::kBlockSize;
        const int64_t count = std::min<int64_t>(YSecurityInfo::kBlockSize, static_cast<int64_t>(file.size()) - start);
        info.VerifyBlock(block, file.data() + start, count);
    }
    YMemoryStream stream;
    stream.AttachBuffer(reinterpret_cast<const uint8_t*>(file.data()), static_cast<int64_t>(file.size()));
    std::vector<uint8_t> buffer(YSecurityInfo::kBlockSize);
    const bool whole = info.VerifyStream(stream, buffer.data());
    // The same bytes from disk get the same verdict.
    const auto path = fuzzsupport::Scratch::Get().Fresh("securityinfo") / "file.bin";
    fuzzsupport::WriteBytes(path, file);
    if (info.VerifyFile(fuzzsupport::PathText(path)) != whole) std::abort();
    return 0;
}
