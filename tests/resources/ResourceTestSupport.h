#pragma once

#include "core/YException.h"
#include "core/codecs/YUTF8.h"
#include "core/streams/YStream.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace resourcetest {

// A text as UTF-8, for comparing with literals.
inline std::string Utf8(const YString& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    return bytes.GetData() ? std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize())
                           : std::string();
}

// The rest of the stream, read in pieces of the given size until a read gives nothing.
inline std::string ReadAll(YStream& stream, std::size_t pieceSize) {
    std::string out;
    std::vector<char> piece(pieceSize);
    for (int64_t read; (read = stream.Read(piece.data(), static_cast<int64_t>(piece.size()))) > 0;)
        out.append(piece.data(), static_cast<size_t>(read));
    return out;
}

// Checks that the call throws a YException with the message.
inline void ExpectMessage(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const YException& e) {
        EXPECT_EQ(Utf8(e.GetMessage()), message);
    }
}

} // namespace resourcetest
