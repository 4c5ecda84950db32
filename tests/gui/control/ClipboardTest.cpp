#include "ControlTestSupport.h"

#include "core/YException.h"
#include "gui/control/YClipboard.h"
#include "platform/window/WindowCore.h"

#include <gtest/gtest.h>

TEST(Clipboard, UnicodeTextRoundTripsAndAnEmptyClipboardIsAnError) {
    platform::window::ResetForTesting();
    const YString text(u"Grüße \u65e5\u672c");
    CopyTextToClipboard(text);
    YString back;
    YClipboard::GetUnicodeText(back);
    EXPECT_EQ(back.CompareNoCase(text), 0);
    EXPECT_EQ(back.GetLength(), text.GetLength());
    YClipboard::PutUnicodeText(YString());
    try {
        YClipboard::GetUnicodeText(back);
        FAIL() << "no error";
    } catch (const YException& e) {
        EXPECT_EQ(Narrow(e.GetMessage()), "No data present in clipboard. ");
    }
}
