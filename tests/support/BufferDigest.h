#pragma once

// Large buffers are compared by size and digest, so that a failure prints one line instead of
// megabytes of binary.

#include "core/streams/YMemoryStream.h"
#include "system/streams/YMD5Stream.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace kwtest {

// "<size> bytes, md5 <hex digest>".
inline std::string SizeAndDigest(const std::string& bytes) {
    YMD5Stream md5;
    md5.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    md5.Finish();
    YMemoryStream digest;
    md5.WriteDigest(digest);
    std::string text = std::to_string(bytes.size()) + " bytes, md5 ";
    const auto* data = static_cast<const uint8_t*>(digest.GetData());
    for (int64_t i = 0; i < digest.GetSize(); ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", data[i]);
        text += hex;
    }
    return text;
}

} // namespace kwtest
