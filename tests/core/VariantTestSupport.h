#pragma once

#include "core/values/YVariant.h"

#include "ByteTestSupport.h"

#include <string>

inline YVariant Textual(const YString& text) {
    YVariant variant;
    variant.SetText(text);
    return variant;
}

// A block variant holding a copy of the bytes, deflated when packed.
inline YVariant Block(const Bytes& bytes, bool packed) {
    YVariant variant;
    variant.SetData(bytes.data(), static_cast<int64_t>(bytes.size()), packed);
    return variant;
}

// A plain block of a narrow text's characters.
inline YVariant Block(const std::string& bytes) { return Block(BytesOfText(bytes), false); }
