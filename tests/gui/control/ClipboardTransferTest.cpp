// Our clipboard text read by another program (xclip on a private Xvfb) at the sizes where the
// transfer changes form: one piece exactly full, one byte into a second piece, and a text that
// ends exactly where a piece ends (the transfer must still end with its empty piece).

#include "ControlTestSupport.h"

#include "XvfbClipboardFixture.h"

#include "support/X11ClipboardPeer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

namespace pw = platform::window;

namespace {

using ClipboardPieces = XvfbClipboardFixture;

} // namespace

TEST_F(ClipboardPieces, TextsAtPieceBoundariesArriveWhole) {
    const size_t piece = kwtest::ClipboardPieceSize();
    for (const size_t size : {piece - 1, piece, piece + 1, 2 * piece, 2 * piece + 1}) {
        std::string text(size, 'x');
        for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 1000) % 26);
        pw::SetClipboardText(text);
        const std::string read = Read();
        EXPECT_EQ(read.size(), size) << "size " << size;
        EXPECT_TRUE(read == text) << "size " << size << ": the text arrived changed";
    }
}
