// What the edit paints, through a recording drawer: the placeholder, the inverted selection and
// caret, the single line scrolled to the caret, and a long text painted only where it shows.

#include "EditSupport.h"

#include "gui/drawing/support/YRecordingDrawer.h"

#include <algorithm>

using namespace edittest;

namespace {

// The recording drawer with the test style's fonts.
class FontDrawer : public YRecordingDrawer {
public:
    explicit FontDrawer(EditStyle& style, YControl& control) : m_style(style), m_control(control) {
        clip = {0, 0, 999, 999};
        colors[0] = YColor::FromArgb(0xFF000000u);
    }
    YFont* GetFont(int32_t index) override {
        Log("GetFont " + std::to_string(index));
        return m_style.GetFont(&m_control, 0, index);
    }
    int32_t Count(const std::string& prefix) const {
        return static_cast<int32_t>(std::count_if(calls.begin(), calls.end(), [&](const std::string& call) {
            return call.rfind(prefix, 0) == 0;
        }));
    }
    bool Has(const std::string& part) const {
        return std::any_of(calls.begin(), calls.end(),
                           [&](const std::string& call) { return call.find(part) != std::string::npos; });
    }

private:
    EditStyle& m_style;
    YControl& m_control;
};

using EditPainting = EditFixture;
} // namespace

TEST_F(EditPainting, ThePlaceholderShowsUntilTheEditHasTheFocus) {
    YEdit* edit = Make(false, YString(), false);
    edit->SetPlaceholder(YString("Search"));
    window->SetFocus();
    FontDrawer unfocused(*style, *edit);
    edit->PaintContent(unfocused);
    EXPECT_TRUE(unfocused.Has("GetFont 2"));
    EXPECT_TRUE(unfocused.Has("\"Search\""));
    edit->SetFocus();
    FontDrawer focused(*style, *edit);
    edit->PaintContent(focused);
    EXPECT_FALSE(focused.Has("\"Search\""));
    // Focused and empty: the caret blinks where the text would start.
    EXPECT_EQ(focused.Count("Line "), 1);
    edit->OnCaretTick();
    FontDrawer hidden(*style, *edit);
    edit->PaintContent(hidden);
    EXPECT_EQ(hidden.Count("Line "), 0);
}

TEST_F(EditPainting, SelectionAndCaretAreInvertedAndReadOnlyHasNoCaret) {
    YEdit* edit = Make(false, Text("select me"), false);
    edit->SetSelection(0, 6);
    edit->SetCaret(6);
    FontDrawer drawer(*style, *edit);
    edit->PaintContent(drawer);
    const YRect r = edit->GetTextRect();
    const int32_t width = style->Face().GetTextWidth(Text("select"));
    EXPECT_TRUE(drawer.Has("FillRectangle " + YRecordingDrawer::Text(YRect{r.left, r.top, r.left + width - 1, r.bottom}) +
                           " FFFFFFFF m14"));
    EXPECT_TRUE(drawer.Has("Line (" + std::to_string(r.left + width) + "," + std::to_string(r.top) + ")"));
    edit->SetReadOnly(true);
    FontDrawer readOnly(*style, *edit);
    edit->PaintContent(readOnly);
    EXPECT_EQ(readOnly.Count("Line "), 0);
    EXPECT_EQ(readOnly.Count("FillRectangle"), 1);
    // A text that became empty loses its selection when painted.
    edit->SetText(YString());
    edit->SetSelection(0, 3);
    FontDrawer empty(*style, *edit);
    edit->PaintContent(empty);
    EXPECT_FALSE(edit->HasSelection());
}

TEST_F(EditPainting, ASingleLineScrollsByWholeCharactersToKeepTheCaretInView) {
    window->SetSize({120, 60});
    YEdit* edit = Make(false, Text("abcdefghijklmnopqrstuvwxyz0123456789"), false);
    const YRect r = edit->GetTextRect();
    const YString text = edit->GetText();
    edit->SetCaret(text.GetLength());
    FontDrawer end(*style, *edit);
    edit->PaintContent(end);
    const int32_t start = edit->GetHorizontalOffset();
    EXPECT_GT(start, 0);
    // The fewest characters scrolled out that let the caret fit.
    EXPECT_LE(style->Face().GetTextWidth(text.Mid(start, text.GetLength() - start)), r.right - r.left);
    EXPECT_GT(style->Face().GetTextWidth(text.Mid(start - 1, text.GetLength() - start + 1)), r.right - r.left);
    // Left of the first shown character: that character becomes the first shown.
    edit->SetCaret(start - 3);
    FontDrawer left(*style, *edit);
    edit->PaintContent(left);
    EXPECT_EQ(edit->GetHorizontalOffset(), start - 3);
}

TEST_F(EditPainting, ALongTextPaintsOnlyTheLinesInView) {
    YString text;
    for (int i = 0; i < 5000; ++i) text.Append(YString("line of text\n"));
    YEdit* edit = Make(true, text, false);
    FontDrawer drawer(*style, *edit);
    edit->PaintContent(drawer);
    EXPECT_EQ(edit->GetLines().size(), 5001u);
    EXPECT_LE(drawer.Count("PaintAlignedText"), edit->GetVisibleLines() + 1);
    EXPECT_GE(drawer.Count("PaintAlignedText"), edit->GetVisibleLines());
}

TEST_F(EditPainting, TheCaretBlinksWhileTheEditHasTheFocus) {
    YEdit* edit = Make(false, Text("blink"), false);
    EXPECT_TRUE(edit->IsCaretShown());
    platform::window::AdvanceManualClock(YEdit::kCaretInterval);
    Pump();
    EXPECT_FALSE(edit->IsCaretShown());
    platform::window::AdvanceManualClock(YEdit::kCaretInterval);
    Pump();
    EXPECT_TRUE(edit->IsCaretShown());
    // Without the focus the caret hides and the timer stops.
    window->SetFocus();
    EXPECT_FALSE(edit->IsCaretShown());
    platform::window::AdvanceManualClock(5 * YEdit::kCaretInterval);
    Pump();
    EXPECT_FALSE(edit->IsCaretShown());
}
