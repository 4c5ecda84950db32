#include "system/files/HostPath.h"

#include "core/codecs/YUTF8.h"

std::string ToHostPath(const YString& path) {
    const YBuffer utf8 = EncodeUTF8(path, false);
    const char* bytes = reinterpret_cast<const char*>(utf8.GetData());
    return bytes ? std::string(bytes, static_cast<size_t>(utf8.GetSize())) : std::string();
}

YString FromHostPath(const std::string& text) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
}
