// The envelope editor control and window: enabling with an envelope, moving the repaint connection
// between envelopes, relaying changes, the description element, and Cancel restoring the envelope.

#include "gui/controls/StandardControlsBSupport.h"

#include "core/codecs/YUTF8.h"
#include "core/values/YBuffer.h"
#include "graph/editors/YEnvelopeEditor.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/control/YGUITypeRegistry.h"
#include "gui/drawing/raster/YBitmap.h"

#include "gui/drawing/text/YText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Drives the envelope editor control and its window through their public calls, then reads the
// outcome from the YEnvelope itself, from the handler counts of its events and from the control's
// state. The control is built under a styled parent window, the editor window with a null parent.
// Both work on the caller's envelope in place, so edits show in the test's own object at once. For
// Cancel the order matters: the envelope must have its starting values before the window is built,
// because that is the state it goes back to. Presets are made by a second graph that is lent an
// envelope, saves it to XML and lets go of it again.
class EnvelopeEditors : public ctlb::StandardControls {};

// Stands for the repaint connection: an envelope made in a test has no other listener, so 1 means
// that an editor is connected and 0 that none is.
int32_t RedrawHandlers(YEnvelope& e) { return e.redraw.GetHandlerCount(); }

} // namespace

// Walks through null, a, a again, b and null, so that enabling, repeating, switching and clearing
// are each checked against the state the step before left.
TEST_F(EnvelopeEditors, TheControlIsEnabledExactlyWhileItHasAnEnvelope) {
    YControl* window = MakeStyledWindow("w", {300, 300});
    auto* editor = new YEnvelopeEditor(window, YString("env"), nullptr, YString(), 0, 0);
    EXPECT_FALSE(editor->IsEnabled());
    EXPECT_EQ(editor->GetEditor()->xGrid, nullptr) << "without an envelope the editor keeps its own grids";
    YEnvelope a, b;
    editor->SetEnvelope(&a);
    EXPECT_TRUE(editor->IsEnabled());
    EXPECT_EQ(editor->graph.GetEnvelope(), &a);
    editor->SetEnvelope(&a);
    EXPECT_EQ(RedrawHandlers(a), 1) << "the same envelope again adds no connection";
    editor->SetEnvelope(&b);
    EXPECT_EQ(RedrawHandlers(a), 0);
    EXPECT_EQ(RedrawHandlers(b), 1);
    editor->SetEnvelope(nullptr);
    EXPECT_FALSE(editor->IsEnabled());
    EXPECT_EQ(RedrawHandlers(b), 0);
    // Clearing the envelope does not leave the graph with a null pointer: GetEnvelope still
    // answers with an object, which is empty and is not b. The next line relies on that when it
    // dereferences the result.
    EXPECT_NE(editor->graph.GetEnvelope(), &b);
    EXPECT_EQ(editor->graph.GetEnvelope()->GetCount(), 0);
    delete editor;
}

TEST_F(EnvelopeEditors, ChangesOfTheEnvelopeFireTheEditorsChangeEvent) {
    YControl* window = MakeStyledWindow("w", {300, 300});
    YEnvelope e;
    e.MaxX = 2;
    // Given an envelope at construction, the inner editor uses the control's gridX, whereas with
    // null in the test above its xGrid stays null. The 120 comes back as the inner editor's
    // minimum client width.
    auto* editor = new YEnvelopeEditor(window, YString("env"), &e, YString("Title"), 120, 0);
    EXPECT_EQ(editor->GetEditor()->xGrid, &editor->gridX);
    EXPECT_EQ(editor->GetEditor()->minClientSize.width, 120);
    int32_t changes = 0;
    editor->GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    // The graph is told directly and no point is edited, so the count of 1 shows the relay from
    // graph to control alone.
    editor->graph.NotifyEnvelopeChanged();
    EXPECT_EQ(changes, 1);
    delete editor;
    EXPECT_EQ(e.pointChanged.GetHandlerCount(), 0) << "a deleted editor leaves the envelope";
}

TEST_F(EnvelopeEditors, TheGrapheditorElementShowsALineFromZeroToOne) {
    YControl* window = MakeStyledWindow("w", {300, 300});
    YGUITypeRegistry registry;
    RegisterEnvelopeEditor(registry);
    auto factory = registry.FindElement(YString("grapheditor"));
    ASSERT_NE(factory, nullptr);
    YXMLItem item(YString("grapheditor"));
    YControl* control = factory(window, item, false);
    // The cast tells the envelope control from another control the factory might return. The
    // reference taken from it below is good only until the control is deleted.
    auto* editor = dynamic_cast<YEnvelopeEditor*>(control);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsEnabled());
    const YEnvelope& e = *editor->graph.GetEnvelope();
    ASSERT_EQ(e.GetCount(), 2);
    EXPECT_EQ(e.GetPoint(0).y, 0);
    EXPECT_EQ(e.GetPoint(1).y, 1);
    delete control;
}

TEST_F(EnvelopeEditors, CancelRestoresTheEnvelopeAndOkKeepsTheEdits) {
    YEnvelope e;
    e.ResetToLine(0.2, 0.8);
    for (bool cancel : {true, false}) {
        // Has to run before the window is built, since Cancel goes back to the values found at
        // construction. The second round makes no call for OK: it just leaves OnCancel out.
        e.ResetToLine(0.2, 0.8);
        auto window = std::make_unique<YEnvelopeEditorWindow>(nullptr, YString("EnvWindow"), YString("Envelope"), e);
        EXPECT_EQ(window->editor->minClientSize.width, 400);
        int32_t changes = 0;
        window->GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
        // A preset loaded in the window counts as an edit too.
        YEnvelope stored;
        stored.ResetToLine(0.9, 0.1);
        YEnvelopeGraph source;
        source.SetEnvelope(&stored, false);
        YXMLItem preset(YString("preset"));
        source.SavePreset(preset, 0, nullptr, false, YString());
        // Detaches the stored envelope once the preset is written. From here on the preset's XML
        // carries the shape by itself.
        source.SetEnvelope(nullptr, false);
        ASSERT_TRUE(window->graph.LoadPreset(preset, nullptr));
        // The preset went through the window's graph into e itself: its first point rose from 0.2
        // to the stored 0.9 with no OK needed.
        EXPECT_EQ(e.GetPoint(0).y, 0.9);
        e.GetPoint(0).y = 0.5;
        e.MaxY = 2;
        window->graph.NotifyEnvelopeChanged();
        // One change came from loading the preset and one from NotifyEnvelopeChanged. The two
        // direct writes to e between them raise none. Cancel adds a third, as it changes the
        // envelope once more.
        EXPECT_EQ(changes, 2);
        if (cancel) window->OnCancel();
        EXPECT_EQ(e.GetPoint(0).y, cancel ? 0.2 : 0.5);
        EXPECT_EQ(e.MaxY, cancel ? 1.0 : 2.0);
        EXPECT_EQ(changes, cancel ? 3 : 2);
        window.reset();
        // The round without Cancel leaves MaxY at 2. Putting 1 back keeps the 1.0 that the Cancel
        // round expects independent of the order of rounds.
        e.MaxY = 1;
    }
}

// Cancel brings back every point and setting the window changed, the last point as well as the
// first, not only their number.
TEST_F(EnvelopeEditors, CancelRestoresEveryPointAndSetting) {
    // Turns an envelope into one string through its own XML form, so that a single comparison
    // covers every point and setting Serialize writes. The string is built with an explicit size,
    // so the bytes need no terminating zero.
    auto saved = [](YEnvelope& envelope) {
        YXMLItem item(YString("Envelope"));
        envelope.Serialize(1, item, false);
        YString text;
        item.SaveToText(text);
        const YBuffer bytes = EncodeUTF8(text, false);
        return std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize()));
    };
    YEnvelope e;
    e.MinY = -1;
    e.ResetToLine(-1, 1);
    e.AppendPoint(new YEnvelopePoint(1, 0.5, 0.25));
    // Moves the line's second point left, so that x still rises towards the point appended at 1.
    // Validate follows once all the direct writes are done.
    e.GetPoint(1).x = 0.6;
    e.GetPoint(1).type = 8;
    e.GetPoint(2).c = -0.75;
    e.OverrideUnitsX = 12;
    e.SnapToGridY = true;
    e.Validate();
    const std::string before = saved(e);
    auto window = std::make_unique<YEnvelopeEditorWindow>(nullptr, YString("EnvWindow"), YString("Envelope"), e);
    // The outer points change in y, c, type and SmoothX1, the middle one only in x, so a restore
    // that skips one point or one field shows in the text.
    for (int32_t i : {0, 2}) {
        e.GetPoint(i).y = 0.1;
        e.GetPoint(i).c = 0.9;
        e.GetPoint(i).type = 3;
        e.GetPoint(i).SmoothX1 = 0.5;
    }
    e.GetPoint(1).x = 0.3;
    e.kind = 2;
    e.OverrideUnitsX = 0;
    e.SnapToGridY = false;
    e.SnapToGridX = true;
    e.MaxY = 4;
    window->graph.NotifyEnvelopeChanged();
    // Shows that the edits reach the text at all. Without this the equality after Cancel could
    // hold for a text that is blind to them.
    ASSERT_NE(saved(e), before);
    window->OnCancel();
    EXPECT_EQ(saved(e), before);
    EXPECT_EQ(e.MinY, -1.0);
    EXPECT_EQ(e.MaxY, 1.0);
}

TEST_F(EnvelopeEditors, PresetPreviewsShowTheStoredShapeOverTheWholePicture) {
    YControl* window = MakeStyledWindow("w", {100, 100});
    YEnvelope wide;
    wide.MaxX = 2;
    wide.AppendPoint(new YEnvelopePoint(0, 0, 0));
    wide.AppendPoint(new YEnvelopePoint(2, 0, 0));
    YEnvelopeGraph source;
    source.SetEnvelope(&wide, false);
    YXMLItem preset(YString("preset"));
    source.SavePreset(preset, 0, nullptr, false, YString());
    source.SetEnvelope(nullptr, false);
    YEnvelopeGraph graph;
    graph.GetEnvelope()->ResetToLine(1, 1);
    std::unique_ptr<YBitmap> picture = graph.MakePresetPreview(preset, *window);
    ASSERT_EQ(picture->GetWidth(), 48);
    ASSERT_EQ(picture->GetHeight(), 48);
    // A flat curve at MinY lies on row h - 2 across the picture, the stored X range 0..2 mapped
    // onto the picture's 0..1.
    auto pixel = [&](int32_t x, int32_t y) { return picture->GetPixels()[y * picture->GetWidth() + x]; };
    int32_t drawn = 0;
    // Row 46 is h - 2 for a height of 48. Of the 45 columns from 1 to 45 at least 40 must carry
    // colour, which leaves some room at the ends of the curve.
    for (int32_t x = 1; x < 46; ++x) drawn += pixel(x, 46).alpha > 0 ? 1 : 0;
    EXPECT_GE(drawn, 40);
    EXPECT_EQ(pixel(20, 20).alpha, 0);
    EXPECT_EQ(graph.GetEnvelope()->GetPoint(0).y, 1) << "the edited envelope is untouched";
    // The presets menu and window list the preset with that picture beside its name.
    YSharedText caption("Flat", 1);
    // Binding the graph to this reference compiles only while the graph derives from
    // YPresetCaptionTarget, the interface through which the caption is asked for here.
    YPresetCaptionTarget& dressing = graph;
    ASSERT_TRUE(dressing.GetPresetCaption(preset, caption, window));
    const YText* shown = caption.Get();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->attachment, nullptr);
    // The icon points at the bitmap the text holds as its attachment, so it is valid for as long
    // as the attachment is.
    EXPECT_EQ(shown->icon, shown->attachment.get());
    EXPECT_EQ(shown->attachment->GetWidth(), 48);
    EXPECT_EQ(0, std::memcmp(shown->attachment->GetPixels(), picture->GetPixels(), 48 * 48 * sizeof(*picture->GetPixels())));
    EXPECT_EQ(shown->text.CompareNoCase(YString("Flat")), 0);
    EXPECT_EQ(shown->text.GetLength(), 4);
}
