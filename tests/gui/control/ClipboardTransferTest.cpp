// Our clipboard text read by another program (xclip on a private Xvfb) at the sizes where the
// transfer changes form: one piece exactly full, one byte into a second piece, and a text that
// ends exactly where a piece ends (the transfer must still end with its empty piece).

#include "ControlTestSupport.h"

#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"
#include "platform/x11/X11Selection.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pw = platform::window;

namespace {

class ClipboardPieces : public ::testing::Test {
protected:
    void SetUp() override {
        pw::ResetForTesting();
        ASSERT_TRUE(server.Start(320, 240)) << server.GetError();
        if (server.Run("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "xclip is missing";
        driver = platform::x11::X11Driver::Open(server.GetDisplayName().c_str());
        ASSERT_NE(driver, nullptr);
        pw::InstallDriver(driver);
    }
    void TearDown() override {
        pw::ResetForTesting();
        driver.reset();
    }
    std::string Read() const { return server.Capture("timeout 20 xclip -o -selection clipboard"); }

    kwtest::XvfbServer server;
    std::shared_ptr<platform::x11::X11Driver> driver;
};

} // namespace

TEST_F(ClipboardPieces, TextsAtPieceBoundariesArriveWhole) {
    const size_t piece = platform::x11::SelectionSender::kPieceSize;
    for (const size_t size : {piece - 1, piece, piece + 1, 2 * piece, 2 * piece + 1}) {
        std::string text(size, 'x');
        for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 1000) % 26);
        pw::SetClipboardText(text);
        const std::string read = Read();
        EXPECT_EQ(read.size(), size) << "size " << size;
        EXPECT_TRUE(read == text) << "size " << size << ": the text arrived changed";
    }
}
