// The edit's line table: line-break tables for wrapped and unwrapped text, the incremental layout
// after edits against a layout from scratch, scroll bars and the character under a point.

#include "EditSupport.h"

#include <random>
#include <sstream>

using namespace edittest;

namespace {

std::string Table(const std::vector<YEdit::Line>& lines) {
    std::ostringstream out;
    for (const YEdit::Line& line : lines) out << "{" << line.start << "," << line.length << "}";
    return out.str();
}

struct BreakCase {
    const char* text;
    const char* widthOf; // the wrap width is this text's width in DejaVu Sans 13
    bool wrap;
    const char* lines;
};

class EditLayout : public EditFixture {
protected:
    FixedAreaEdit* Fixed(const char* text, int32_t width, bool wrap) {
        auto* edit = new FixedAreaEdit(window, Text(text), {0, 0, width, 200});
        edit->SetMultiLine(true);
        edit->SetWrapLines(wrap);
        edit->UpdateLines();
        return edit;
    }
    int32_t WidthOf(const char* text) { return style->Face().GetTextWidth(Text(text)); }
};

} // namespace

TEST_F(EditLayout, LineBreakTables) {
    const BreakCase cases[] = {
        {"", "aaaa", true, "{0,0}"},
        {"", "aaaa", false, "{0,0}"},
        {"ab\n", "aaaa", true, "{0,2}{3,0}"},
        {"ab\n", "aaaa", false, "{0,2}{3,0}"},
        // A wrapped line keeps the blank at which it was broken.
        {"aa aa aa", "aa aa ", true, "{0,6}{6,2}"},
        // A word longer than the line is broken inside the word.
        {"aaaaaaaaaa", "aaaa", true, "{0,4}{4,4}{8,2}"},
        {"aa\naa aa", "aa aa", true, "{0,2}{3,5}"},
        {"aa\n\naa", "aaaa", true, "{0,2}{3,0}{4,2}"},
        // Narrower than a character: one character per line, and the layout ends.
        {"aaa", "", true, "{0,1}{1,1}{2,1}"},
        {"aa aa aa\nb\n", "a", false, "{0,8}{9,1}{11,0}"},
        // A tab breaks like a blank.
        {"x\ty z", "x\ty", true, "{0,2}{2,2}{4,1}"},
        {"x\ty z", "x\ty ", true, "{0,4}{4,1}"},
    };
    for (const BreakCase& c : cases) {
        FixedAreaEdit* edit = Fixed(c.text, WidthOf(c.widthOf), c.wrap);
        EXPECT_EQ(Table(edit->GetLines()), c.lines) << "\"" << c.text << "\" wrap " << c.wrap;
        delete edit;
    }
    FixedAreaEdit* unwrapped = Fixed("aa aa aa\nb\n", 5, false);
    EXPECT_EQ(unwrapped->GetWidestLine(), WidthOf("aa aa aa"));
}

TEST_F(EditLayout, EditsLayOutAsALayoutFromScratch) {
    std::mt19937 random(17);
    for (const bool wrap : {true, false}) {
        FixedAreaEdit* edit = Fixed("", WidthOf("aa aa aa"), wrap);
        const char16_t pool[] = {u'a', u'a', u'a', u' ', u' ', u'\n', u'W'};
        for (int step = 0; step < 3000; ++step) {
            const int32_t length = edit->GetText().GetLength();
            edit->SetCaret(static_cast<int32_t>(random() % (length + 1)));
            const uint32_t op = random() % 10;
            if (op < 6 || length == 0) {
                edit->InsertChar(pool[random() % std::size(pool)]);
            } else {
                const int32_t first = static_cast<int32_t>(random() % length);
                edit->SetSelection(first, first + 1 + static_cast<int32_t>(random() % 4));
                edit->DeleteSelection();
            }
            const std::string incremental = Table(edit->GetLines());
            const int32_t widest = edit->GetWidestLine();
            edit->UpdateLines();
            ASSERT_EQ(incremental, Table(edit->GetLines())) << "step " << step << " wrap " << wrap;
            if (!wrap) {
                ASSERT_EQ(widest, edit->GetWidestLine()) << "step " << step;
            }
        }
        delete edit;
    }
}

TEST_F(EditLayout, TheBarsFollowTheLinesAndTheCaretStaysInView) {
    YEdit* edit = Make(true, YString(), false);
    const int32_t height = style->Face().GetLineHeight();
    const YRect area = edit->GetTextRect();
    EXPECT_EQ(edit->GetVisibleLines(), area.GetHeight() / height);
    EXPECT_TRUE(edit->GetVerticalBar()->IsVisible());
    EXPECT_FALSE(edit->GetHorizontalBar()->IsVisible());
    EXPECT_FALSE(edit->GetVerticalBar()->IsEnabled());
    for (int i = 0; i < 30; ++i) Key(13);
    EXPECT_EQ(edit->GetLines().size(), 31u);
    EXPECT_TRUE(edit->GetVerticalBar()->IsEnabled());
    EXPECT_EQ(edit->GetFirstLine(), 31 - edit->GetVisibleLines());
    Key(36, YControlMessage::kControl);
    for (int i = 0; i < 30; ++i) Key(38);
    EXPECT_EQ(edit->GetFirstLine(), 0);
    // The wheel scrolls through the vertical bar; the edit follows the bar.
    YControlMessage wheel;
    wheel.type = YControlMessage::kWheel;
    wheel.wheelDelta = -360;
    wheel.position = {20, 20};
    YControl::DispatchMessage(window, wheel);
    EXPECT_EQ(edit->GetFirstLine(), 3);
    // Without wrapping the horizontal bar appears and spans the widest line.
    edit->SetWrapLines(false);
    EXPECT_TRUE(edit->GetHorizontalBar()->IsVisible());
}

TEST_F(EditLayout, ThePointFindsTheCharacterUnderIt) {
    YEdit* edit = Make(true, Text("abc\ndef"), false);
    const YRect r = edit->GetTextRect();
    const int32_t height = style->Face().GetLineHeight();
    const int32_t ab = style->Face().GetTextWidth(Text("ab"));
    EXPECT_EQ(edit->CharIndexAtPoint(r.left + ab, r.top + 1), 2);
    EXPECT_EQ(edit->CharIndexAtPoint(r.left + ab, r.top + height + 1), 6);
    EXPECT_EQ(edit->CharIndexAtPoint(r.left + 500, r.top + 10 * height), 7);
    EXPECT_EQ(edit->CharIndexAtPoint(r.left - 5, r.top - 40), 0);
}
