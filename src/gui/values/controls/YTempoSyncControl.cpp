/*
 * Adds a note length choice to a value entry dialog. The names are built once, on first use, and
 * shared by all instances; the enumerated value m_noteLength refers to them by index and the
 * "Sync" button edits it. Create returns null unless the dialog is a YValueEntryDialog with an
 * extension container. Nothing here writes to the dialog's text: the choice is read through
 * GetNoteLength.
 */
#include "gui/values/controls/YTempoSyncControl.h"

#include "gui/control/layouts/YLayout.h"
#include "gui/drawing/text/YText.h"
#include "gui/values/controls/YRotaryControl.h"
#include "gui/values/controls/YValueEntry.h"

#include <array>
#include <string>

namespace {
// A quarter note unless the user picks another.
constexpr int32_t kQuarterNote = 16;

// Each of the 13 lengths fills three places, triplet, plain, dotted, which makes 39. "1/4" is the
// sixth length, so its plain form is at 5 * 3 + 1 = 16, the value of kQuarterNote; a change to the
// list must keep both numbers in step.
const std::array<std::string, YTempoSyncControl::kNoteLengthCount>& NoteLengthTexts() {
    static const auto texts = [] {
        std::array<std::string, YTempoSyncControl::kNoteLengthCount> out;
        const char* lengths[] = {"1/128", "1/64", "1/32", "1/16", "1/8", "1/4", "1/2",
                                 "1", "2", "4", "8", "16", "32"};
        size_t i = 0;
        for (const char* length : lengths) {
            out[i++] = std::string(length) + " T";
            out[i++] = length;
            out[i++] = std::string(length) + " D";
        }
        return out;
    }();
    return texts;
}
} // namespace

const char* const* YTempoSyncControl::GetNoteLengthNames() {
    // The pointers lead into the static strings of NoteLengthTexts, which are not changed after
    // they are built, so they stay valid for later callers.
    static const auto names = [] {
        std::array<const char*, kNoteLengthCount> out{};
        for (size_t i = 0; i < out.size(); ++i) out[i] = NoteLengthTexts()[i].c_str();
        return out;
    }();
    return names.data();
}

YTempoSyncControl* YTempoSyncControl::Create(YControl& dialog) {
    auto* entry = dynamic_cast<YValueEntryDialog*>(&dialog);
    YControl* container = entry ? entry->GetExtensionContainer() : nullptr;
    if (!container) return nullptr;
    return new YTempoSyncControl(container, dialog);
}

// m_noteLength receives the address of m_names, so m_names must stay declared before it in the
// class to be filled in first.
YTempoSyncControl::YTempoSyncControl(YControl* container, YControl& dialog)
    : YControl(container, YString("NoteToFrequency")),
      m_dialog(dialog),
      m_names(GetNoteLengthNames()),
      m_noteLength(&m_names, kNoteLengthCount, kQuarterNote) {
    SetControlType(kEmpty);
    tabStop = false;
    enableSaveState = false;
    new YStackLayout(this, YStackLayout::kHorizontal);
    auto* sync = new YValueButton(this, YString("Sync"), &m_noteLength, false);
    AddLabelToLayout(YSharedText(YString("Sync"), 24), sync);
    (new YSideLayout(container, YSideLayout::kTop))->AddChild(this);
    // Comes last, once the button and its label are in place, so that the dialog is laid out with
    // the new row.
    dialog.Relayout();
}

YTempoSyncControl::~YTempoSyncControl() = default;
