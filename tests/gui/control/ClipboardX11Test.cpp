// The clipboard on a real X server: a private Xvfb, the other program played by xclip.

#include "ControlTestSupport.h"
#include "XvfbClipboardFixture.h"

#include "core/YException.h"
#include "gui/control/YClipboard.h"
#include "platform/window/WindowCore.h"
#include "platform/x11/X11Driver.h"
#include "support/X11ClipboardPeer.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace pw = platform::window;

namespace {
// Plays the other program with xclip, so that text crosses the X server instead of being read back
// from this process.
class X11Clipboard : public XvfbClipboardFixture {
protected:
    // Another program takes the clipboard; with loops it leaves after serving that many requests.
    void Put(const std::string& file, int loops = 0) const {
        const std::string command = "timeout 20 xclip -i -selection clipboard " +
                                    (loops ? "-loops " + std::to_string(loops) + " " : std::string()) + file +
                                    " >/dev/null 2>&1";
        // The old owner is noted before xclip starts, because a change of owner is the only sign
        // that it has taken over. The wait ends after 200 tries of 10 ms, about two seconds.
        const uint64_t before = Owner();
        ASSERT_EQ(server.Run(command), 0);
        // xclip takes the clipboard from its background half: wait until it holds it.
        for (int i = 0; i < 200 && Owner() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A failed assertion here returns from Put only; the calling test goes on.
        ASSERT_NE(Owner(), before);
    }
    std::string WriteFile(const std::string& name, const std::string& text) const {
        const std::string path = files / name;
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        return path;
    }
    // The clipboard's owner as another program sees it.
    uint64_t Owner() const { return kwtest::ClipboardOwnerWindow(server.GetDisplayName()); }
};

// The parameter is a plain function pointer, so the lambdas passed in cannot capture and each
// makes its own string. A read that succeeds gives "no error", which then shows up in the failed
// comparison.
std::string ErrorOf(void (*read)()) {
    try {
        read();
    } catch (const YException& e) {
        return Narrow(e.GetMessage());
    }
    return "no error";
}
} // namespace

TEST_F(X11Clipboard, UnicodeTextGoesBothWays) {
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break, the letter e would become part of \x9f.
    const std::string utf8 = "Gr\xc3\xbc\xc3\x9f"
                             "e \xe6\x97\xa5\xe6\x9c\xac";
    CopyTextToClipboard(YString(u"Grüße \u65e5\u672c"));
    EXPECT_EQ(Read(), utf8);
    Put(WriteFile("in", "H\xc3\xabllo \xe2\x82\xac"));
    YString text;
    YClipboard::GetUnicodeText(text);
    // The file's ten UTF-8 bytes become seven UTF-16 units, with the euro sign last at index 6.
    EXPECT_EQ(text.GetLength(), 7);
    EXPECT_EQ(text.GetAt(1), u'\u00eb');
    EXPECT_EQ(text.GetAt(6), u'\u20ac');
}

TEST_F(X11Clipboard, ALargeTextTravelsInPiecesBothWays) {
    std::string large;
    // Numbered lines make each stretch of the text different, so a piece lost, repeated or out of
    // order changes the result.
    for (int i = 0; large.size() < 3u * 1024 * 1024; ++i) large += "line " + std::to_string(i) + "\n";
    Put(WriteFile("large", large));
    const std::string back = pw::GetClipboardText();
    EXPECT_EQ(back.size(), large.size());
    EXPECT_TRUE(back == large);
    // And the other way: another program reads ours in pieces.
    large += "end";
    // The added ending sets this text apart from the one xclip held, so reading that one again
    // would fail the comparison.
    pw::SetClipboardText(large);
    const std::string read = Read();
    EXPECT_EQ(read.size(), large.size());
    EXPECT_TRUE(read == large);
}

TEST_F(X11Clipboard, NoOwnerMeansNoDataEvenAfterOurOwnText) {
    EXPECT_EQ(ErrorOf([] {
                  YString text;
                  YClipboard::GetUnicodeText(text);
              }),
              "No data present in clipboard. ");
    // Our own text is put first so that, once the other program has left, an old copy of it would
    // be noticed if it were returned in place of the error.
    CopyTextToClipboard(YString("ours"));
    // Another program takes the clipboard, serves one request and leaves.
    Put(WriteFile("once", "theirs"), 1);
    EXPECT_EQ(pw::GetClipboardText(), "theirs");
    for (int i = 0; i < 100 && Owner() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // An owner of 0 means that nobody holds the clipboard. The read below relies on it, as the
    // error must come from a missing owner and not from xclip still leaving.
    ASSERT_EQ(Owner(), 0u);
    EXPECT_EQ(ErrorOf([] {
                  YString text;
                  YClipboard::GetUnicodeText(text);
              }),
              "No data present in clipboard. ");
}

TEST_F(X11Clipboard, AClipboardThatHoldsNoTextHasNoData) {
    // Another program holds something that it cannot give as text.
    const kwtest::RefusingClipboardOwner refusing(server.GetDisplayName());
    // Without a connection there would be no owner at all, and the same message would appear for
    // the wrong reason.
    ASSERT_TRUE(refusing.IsConnected());
    EXPECT_EQ(ErrorOf([] {
                  YString text;
                  YClipboard::GetUnicodeText(text);
              }),
              "No data present in clipboard. ");
}

TEST_F(X11Clipboard, XMLItemsTravelAsCompactOrIndentedText) {
    YXMLItem item;
    ReadDescription(item, R"(<preset name="Warm" gain="-3.5"><band freq="440" q="0.7"/></preset>)");
    for (const bool compact : {true, false}) {
        item.CopyToClipboard(compact);
        const std::string text = Read();
        ASSERT_FALSE(text.empty());
        if (compact) {
            // The compact form is one run of letters, digits and a few signs after a leading '$',
            // with no angle brackets or spaces; the other form is readable XML.
            EXPECT_EQ(text[0], '$');
            EXPECT_EQ(
                text.find_first_not_of("$ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-="),
                std::string::npos);
        } else {
            EXPECT_NE(text.find("<band"), std::string::npos);
        }
        // Read back from the other program's copy.
        Put(WriteFile("item", text));
        // Pasting is not told which form it gets, so it has to recognise both from the text.
        YXMLItem back;
        back.PasteFromClipboard();
        YString original, copy;
        // Both items are saved to text and compared, which covers names, attributes and nested
        // items at once.
        item.SaveToText(original);
        back.SaveToText(copy);
        EXPECT_EQ(Narrow(copy), Narrow(original)) << compact;
    }
    Put(WriteFile("empty", ""));
    YXMLItem cleared;
    // The item starts with a child so that clearing can be seen: pasting an empty text succeeds
    // and empties it.
    ReadDescription(cleared, "<a x=\"1\"><b/></a>");
    cleared.PasteFromClipboard();
    EXPECT_EQ(cleared.GetFirstSubItem(), nullptr);
}

TEST_F(X11Clipboard, AnOwnerThatNeverAnswersIsAnAccessError) {
    // A program that takes the clipboard and then reads none of its requests.
    const kwtest::SilentClipboardOwner silent(server.GetDisplayName());
    ASSERT_TRUE(silent.IsConnected());
    EXPECT_EQ(ErrorOf([] {
                  YString text;
                  YClipboard::GetUnicodeText(text);
              }),
              "Error accessing system clipboard. ");
    YXMLItem item;
    ReadDescription(item, "<a x=\"1\"><b/></a>");
    // Unlike an empty text, a failed read throws before the item is touched, so its child is still
    // there afterwards.
    EXPECT_THROW(item.PasteFromClipboard(), YException);
    EXPECT_NE(item.GetFirstSubItem(), nullptr); // kept
}
