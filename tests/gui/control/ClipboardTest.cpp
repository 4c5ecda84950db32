/*
 * Checks the clipboard without a display server: Unicode text put there comes back whole, while an
 * empty clipboard and an unsupported format each raise their own error message.
 */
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

TEST(Clipboard, UnicodeDataEndsAtItsZeroUnitAndOtherFormatsAreRefused) {
    platform::window::ResetForTesting();
    const char16_t units[] = u"ab\u00e9\0tail";
    // The size is in bytes and covers all nine units, 18 bytes with the final zero. Reading stops
    // at the embedded zero, which leaves the three units before it.
    YClipboard::PutData(YClipboard::kFormatUnicodeText, units, sizeof(units));
    YString back;
    YClipboard::GetUnicodeText(back);
    EXPECT_EQ(back.GetLength(), 3);
    EXPECT_EQ(back.GetAt(2), u'\u00e9');
    try {
        YClipboard::PutData(1, "text", 4);
        FAIL() << "no error";
    } catch (const YException& e) {
        EXPECT_EQ(Narrow(e.GetMessage()), "Error accessing system clipboard. ");
    }
}
