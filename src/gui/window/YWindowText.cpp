/*
 * Converts text both ways through the core UTF-8 codec, passing explicit byte counts so that
 * neither direction depends on a terminating zero.
 */
#include "gui/window/YWindowText.h"

#include "core/codecs/YUTF8.h"
#include "core/values/YBuffer.h"

std::string ToUTF8(const YString& text) {
    YBuffer bytes = EncodeUTF8(text, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize()));
}

YString FromUTF8(const std::string& text) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
}
