// Direct entry of a value as text through the entry dialog's interface (a stand-in dialog here):
// captions, the value's own reader, unreadable texts, one dialog at a time, and the note and frequency row of
// frequency values.

#include "ValueControlSupport.h"

#include "gui/controls/YZoomer.h"
#include "gui/controls/piano/YPiano.h"
#include "gui/values/YDoubleValues.h"
#include "gui/values/controls/YNoteToFrequency.h"
#include "gui/values/controls/YTempoSyncControl.h"
#include "gui/values/controls/YRotaryControl.h"
#include "gui/values/controls/YTracker.h"

#include <cmath>

using namespace valuectl;
using M = YControlMessage;

namespace {
class DirectEntry : public ValueControlTest {
protected:
    YKnob* KnobOver(const std::string& valueXml) {
        return Place(new YKnob(window.get(), YString("k"), NewValue(valueXml), true));
    }
    // As a member it is built before SetUp and destroyed after TearDown, so it is there for as
    // long as the controls of a test can open or close dialogs.
    EntryDialogs dialogs;
};
} // namespace

// The typed text goes to the value's own reader: numbers, units and item names, never arithmetic
// (a formula reads as far as its number goes).
TEST_F(DirectEntry, TypedTextsSetTheValueThroughItsReaderWithOneNotification) {
    // Reading ends where the number ends: "2*(3+4)" gives 2, "1-2" gives 1, and "10 000" gives 10
    // because of the space. The limit comes after the reading, so 1000 becomes 100 in a range from
    // 0 to 100.
    struct Case {
        const char* xml;
        const char* typed;
        const char* shown;
    } cases[] = {
        {R"(<v type="double" min="0" max="100"/>)", "12.5", "12.5000"},
        {R"(<v type="double" min="0" max="100"/>)", "2*(3+4)", "2.0000"},
        {R"(<v type="double" min="0" max="100"/>)", "1-2", "1.0000"},
        {R"(<v type="int" min="0" max="100"/>)", "10 000", "10"},
        {R"(<v type="int" min="0" max="100"/>)", "1000", "100"}, // limited to the range
        {R"(<v type="frequency"/>)", "1 kHz", "1000 Hz"},         // a unit: the type's own reader
    };
    for (const Case& c : cases) {
        YKnob* knob = KnobOver(c.xml);
        knob->EnterValueAsText(false);
        // Counting starts after the dialog has opened, so the single expected change is the one
        // from Accept.
        ChangeCounter changes(*knob);
        EXPECT_TRUE(dialogs.Last().Accept(c.typed)) << c.typed;
        EXPECT_EQ(Shown(*knob->GetValue()), c.shown) << c.xml << " " << c.typed;
        EXPECT_EQ(changes.count, 1) << c.typed;
        delete knob;
    }
}

// The dialog opens with the shown text; confirming it unchanged must not move the value, also
// where that text holds words the formula reader does not know ("right", "silence", shape names).
TEST_F(DirectEntry, TheShownTextAcceptedUnchangedKeepsTheValue) {
    for (const char* xml : {R"(<v type="panorama" value="0.5"/>)", R"(<v type="panorama" value="-0.25"/>)",
                            R"(<v type="volume" value="0"/>)", R"(<v type="signalgeneratorshape" value="7"/>)",
                            R"(<v type="signalgeneratorshape" value="5.3"/>)", R"(<v type="percents" value="0.5"/>)",
                            R"(<v type="frequency" value="440"/>)", R"(<v type="timems" value="0.25"/>)",
                            R"(<v type="int" max="10" value="7"/>)"}) {
        YKnob* knob = KnobOver(xml);
        const std::string before = Shown(*knob->GetValue());
        knob->EnterValueAsText(false);
        // Shows that the dialog really starts with the shown text; handing the same text to Accept
        // then equals confirming without an edit.
        EXPECT_EQ(Text(dialogs.Last().request.text), before) << xml;
        EXPECT_TRUE(dialogs.Last().Accept(before.c_str())) << xml;
        // Compares the shown texts, so the rule holds to the precision of the display and not to
        // the last bit of the number.
        EXPECT_EQ(Shown(*knob->GetValue()), before) << xml;
        delete knob;
    }
}

// A text the value cannot read leaves it as its reader leaves it; the change is still told.
TEST_F(DirectEntry, TextsTheValueCannotReadLeaveItAndStillNotify) {
    for (const char* xml : {R"(<v type="int" min="0" max="255" format="#{0}" value="17"/>)",
                            R"(<v type="stdcolor" value="2"/>)"}) {
        YKnob* knob = KnobOver(xml);
        const std::string before = Shown(*knob->GetValue());
        knob->EnterValueAsText(false);
        ChangeCounter changes(*knob);
        // Accept reports success here as well: a text that cannot be read does not keep the dialog
        // from being confirmed.
        EXPECT_TRUE(dialogs.Last().Accept("no such thing")) << xml;
        EXPECT_EQ(Shown(*knob->GetValue()), before) << xml;
        EXPECT_EQ(changes.count, 1) << xml;
        delete knob;
    }
}

TEST_F(DirectEntry, TheCaptionNamesTheParameterAndOneDialogIsOpenAtATime) {
    // The caption is followed through three stages on the same knob: no label gives the bare text,
    // the knob's own label is added after a colon, and a label attached to it in the layout then
    // takes the place of its own.
    YKnob* plain = KnobOver(R"(<v type="double"/>)");
    plain->EnterValueAsText(false);
    EXPECT_EQ(Text(dialogs.Last().request.caption), "Enter new value");
    EXPECT_EQ(Text(dialogs.Last().request.text), Shown(*plain->GetValue()));
    plain->SetLabel(YSharedText(YString("Drive"), 24));
    plain->EnterValueAsText(false);
    EXPECT_EQ(Text(dialogs.Last().request.caption), "Enter new value : Drive");
    // The list of living dialogs holds weak references, so an expired entry means the first dialog
    // was destroyed when the second one opened, not merely hidden.
    EXPECT_TRUE(dialogs.alive[0].expired());
    // The control now points to the second dialog made, with no stale pointer left to the first.
    EXPECT_EQ(plain->GetEntryDialog(), dialogs.made[1]);
    window->AddLabelToLayout(YSharedText(YString("Cutoff"), 24), plain);
    plain->EnterValueAsText(false);
    EXPECT_EQ(Text(dialogs.Last().request.caption), "Enter new value : Cutoff");

    // The interval tracker types its top limit after a right double click.
    auto* low = new YDoubleValue(YBinding<double>(0.2), 0, 1);
    // Lower limit 0.2 and upper limit 0.6, both in a range from 0 to 1, so the 0.7 typed below is
    // valid and can be told from either.
    auto* high = new YDoubleValue(YBinding<double>(0.6), 0, 1);
    YTracker* tracker = Place(new YTracker(window.get(), YString("t"), low, true, high, true));
    Send(*tracker, M::kRightDoubleClick, {10, 10});
    EXPECT_EQ(Text(dialogs.Last().request.caption), "Enter new maximum value");
    EXPECT_EQ(Text(dialogs.Last().request.name), "EditDialog");
    EXPECT_TRUE(dialogs.Last().Accept("0.7"));
    EXPECT_DOUBLE_EQ(high->Get(), 0.7);
    // Only the limit that was asked for moves; the lower one keeps its 0.2.
    EXPECT_DOUBLE_EQ(low->Get(), 0.2);
    // A dialog that outlives nothing: deleting the control deletes its dialog.
    const std::weak_ptr<char> last = dialogs.alive.back();
    // The weak reference taken above does not keep the dialog alive, so it expires only if the
    // tracker's deletion really destroys the dialog.
    delete tracker;
    EXPECT_TRUE(last.expired());
}

// A frequency type alone does not bring the row, its range decides as well: 0 to 100 gets one
// while 0 to 10 does not. The logarithmic type is judged by its own limits, 1 to 3 with the row
// and 5 to 6 without. A plain number gets none.
TEST_F(DirectEntry, FrequenciesGetTheNoteRowInTheirRange) {
    struct Case {
        const char* xml;
        bool row;
    } cases[] = {
        {R"(<v type="frequency" min="20" max="20000"/>)", true},
        {R"(<v type="frequencylinear" min="0" max="100"/>)", true},
        {R"(<v type="frequency" min="0" max="10"/>)", false},
        {R"(<v type="frequencylog" min="1" max="3"/>)", true},
        {R"(<v type="frequencylog" min="5" max="6"/>)", false},
        {R"(<v type="double"/>)", false},
    };
    for (const Case& c : cases) {
        YKnob* knob = KnobOver(c.xml);
        knob->EnterValueAsText(false);
        YControl* row = dialogs.Last().container->FindChild(YString("NoteToFrequency"));
        EXPECT_EQ(row != nullptr, c.row) << c.xml;
        delete knob;
    }
}

TEST_F(DirectEntry, TheNoteRowWritesKeysAndOctavesIntoTheEditor) {
    YKnob* knob = KnobOver(R"(<v type="frequency" min="20" max="20000" value="1000"/>)");
    knob->EnterValueAsText(false);
    FakeEntryDialog& dialog = dialogs.Last();
    auto* row = dynamic_cast<YNoteToFrequency*>(dialog.container->FindChild(YString("NoteToFrequency")));
    ASSERT_NE(row, nullptr);
    // Worked out, 12 log2(1000 / 440) is about 14.21, and with 69 added it rounds to key 83.
    EXPECT_EQ(row->GetPiano()->GetCurrentKey(), 83) << "round(12 log2(1000 / 440) + 69)";
    // The keys scroll on a zoomer without buttons of its own: the wheel with Ctrl zooms.
    YZoomer* zoomer = row->GetPiano()->GetZoomer();
    ASSERT_NE(zoomer, nullptr);
    EXPECT_EQ(zoomer->GetButton(YZoomer::kZoomIn), nullptr);
    EXPECT_EQ(zoomer->GetButton(YZoomer::kZoomLock), nullptr);
    // The row takes its lower limit from the value being edited.
    EXPECT_EQ(row->GetMinimum(), 20);
    // Nothing is accepted here. The row reads the editor's present text, units included, so 1 kHz
    // counts as 1000.
    dialog.SetEntryText(YString("1 kHz"));
    EXPECT_DOUBLE_EQ(row->GetFrequency(), 1000);

    // Key 57 lies 12 keys, one octave, below key 69 at 440 Hz, which gives 220. Binding the key
    // does not write the text; OnPianoKey does.
    row->GetPiano()->BindKeyValue(YBinding<int32_t>(57), false);
    row->OnPianoKey();
    EXPECT_EQ(Text(dialog.text), "220.0000");
    struct Octave {
        const char* typed;
        int32_t direction;
        const char* written;
    } octaves[] = {{"30000", 1, "40000.0000"}, {"100", -1, "50.0000"}, {"junk", 1, "0.0000"}};
    // The typed text is limited first and then doubled or halved. So 30000 is cut to the maximum
    // of 20000 and becomes 40000, which is not limited again in the editor. 100 halves to 50, and
    // a text without a number counts as 0 and stays 0.
    for (const Octave& o : octaves) {
        dialog.SetEntryText(YString::FromCString(o.typed));
        row->OnOctave(o.direction);
        EXPECT_EQ(Text(dialog.text), o.written) << o.typed;
    }
    row->GetTuning().SetFromDisplayText(YString("432"));
    // Key 69 sounds at the tuning frequency itself, so after the change of tuning it writes 432
    // rather than 440.
    row->GetPiano()->BindKeyValue(YBinding<int32_t>(69), false);
    row->OnPianoKey();
    EXPECT_EQ(Text(dialog.text), "432.0000");
    EXPECT_NE(dialog.container->FindChild(YString("Tuning")), nullptr);
    // Accepting the typed frequency goes through the value's own reader and range.
    EXPECT_TRUE(dialog.Accept("30000"));
    // The editor may hold a number outside the range, but the value may not: 30000 ends at the
    // maximum of 20000.
    EXPECT_DOUBLE_EQ(dynamic_cast<YFrequencyValue&>(*knob->GetValue()).Get(), 20000);
}

// The integers are read in the base of their format: "e" is 14 and "1f" is 31, shown again in
// capitals. A formula reader could take "e" for the mathematical constant, and it would find no
// number in a colour name.
TEST_F(DirectEntry, NamesAndFormattedTextsAreNotReadAsFormulas) {
    struct Case {
        const char* xml;
        const char* typed;
        const char* shown;
    } cases[] = {
        {R"(<v type="int" min="0" max="255" format="{0:x}"/>)", "e", "E"},
        {R"(<v type="int" min="0" max="255" format="{0:x}"/>)", "1f", "1F"},
        {R"(<v type="stdcolor"/>)", "green", "green"},
    };
    for (const Case& c : cases) {
        YKnob* knob = KnobOver(c.xml);
        knob->EnterValueAsText(false);
        EXPECT_TRUE(dialogs.Last().Accept(c.typed));
        EXPECT_EQ(Shown(*knob->GetValue()), c.shown) << c.xml << " " << c.typed;
        delete knob;
    }
}

TEST_F(DirectEntry, TypedTimesGetTheTempoSyncRowOfNoteLengths) {
    // Covers two kinds of time value, one made from its XML type and one built directly as a
    // curved time.
    for (YValue* value : {NewValue(R"(<v type="timems"/>)"), static_cast<YValue*>(new YCurvedTimeValue)}) {
        auto* knob = Place(new YKnob(window.get(), YString("k"), value, true));
        knob->EnterValueAsText(false);
        FakeEntryDialog& dialog = dialogs.Last();
        // The row for times is found under the same name as the one for frequencies, so the cast
        // to its type is what tells them apart.
        auto* row = dynamic_cast<YTempoSyncControl*>(dialog.container->FindChild(YString("NoteToFrequency")));
        ASSERT_NE(row, nullptr);
        // The row refers to the very dialog it sits in.
        EXPECT_EQ(&row->GetDialog(), &dialog);
        EXPECT_NE(row->FindChild(YString("Sync")), nullptr);
        YEnumValue& lengths = row->GetNoteLength();
        // Thirteen lengths from 1/128 to 32, each as triplet, plain and dotted, make 39 steps.
        // Index 16 is 3 * 5 + 1, the plain form of the sixth length, 1/4, and index 38 is the
        // dotted form of the last.
        ASSERT_EQ(lengths.GetStepCount(), 39);
        const std::pair<int32_t, const char*> names[] = {{0, "1/128 T"}, {1, "1/128"}, {2, "1/128 D"},
                                                         {16, "1/4"}, {38, "32 D"}};
        for (const auto& [index, name] : names) {
            lengths.SetStep(index);
            EXPECT_EQ(Shown(lengths), name) << index;
        }
        delete knob;
    }
    // Other values get no such row.
    YKnob* knob = KnobOver(R"(<v type="double"/>)");
    knob->EnterValueAsText(false);
    // The cast gives null both for a missing child and for a row of another type, so either one
    // passes.
    EXPECT_EQ(dynamic_cast<YTempoSyncControl*>(dialogs.Last().container->FindChild(YString("NoteToFrequency"))),
              nullptr);
    delete knob;
}
