/*
 * Ties a piano, a tuning value and two octave buttons to the text of a frequency entry dialog. The
 * dialog's text is where the frequency is kept: a piano key or an octave click writes a new text
 * through WriteFrequency, and GetFrequency parses the current one back. The tuning is read at the
 * moment a key is played, so it scales the next key's result. The constructor reads the text once
 * to choose the piano's first key. A percentage text callback for axes stands beside this.
 */
#include "gui/values/controls/YNoteToFrequency.h"

#include "core/format/YFormatScanner.h"
#include "core/format/YValueText.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/piano/YPiano.h"
#include "gui/values/controls/YRotaryControl.h"
#include "gui/values/controls/YValueEntry.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int32_t kReferenceNote = 69;
// Above zero on purpose: the constructor takes the logarithm of the frequency, which has no finite
// value at 0.
constexpr double kLowest = 0.00001;
constexpr double kHighest = 20000;
} // namespace

YNoteToFrequency* YNoteToFrequency::Create(YControl& dialog, double minimum, double maximum) {
    auto* entry = dynamic_cast<YValueEntryDialog*>(&dialog);
    YControl* container = entry ? entry->GetExtensionContainer() : nullptr;
    if (!container) return nullptr;
    return new YNoteToFrequency(container, *entry, dialog, minimum, maximum);
}

YNoteToFrequency::YNoteToFrequency(YControl* container, YValueEntryDialog& dialog, YControl& window, double minimum,
                                   double maximum)
    : YControl(container, YString("NoteToFrequency")),
      m_minimum(minimum),
      m_maximum(maximum),
      m_dialog(dialog),
      m_tuning(YBinding<double>(440.0), 400.0, 480.0) {
    SetControlType(kEmpty);
    tabStop = false;
    m_piano = new YPiano(this, YString("Piano"), YPiano::kZoom);
    SetClientControl(m_piano);
    m_piano->keyEvent.Add([this](YControl&) { OnPianoKey(); });
    const double ratio = GetFrequency() / m_tuning.Get();
    // Twelve semitones to a doubling, counted from note 69: 880 Hz at a tuning of 440 gives 12 * 1
    // + 69 = 81. 20000 Hz gives 135, which the clamp below brings to 127.
    const double note = std::nearbyint(12 * std::log2(ratio) + kReferenceNote);
    m_piano->BindKeyValue(YBinding<int32_t>(static_cast<int32_t>(std::clamp(note, 0.0, 127.0))), true);
    m_piano->flags |= YPiano::kKeepCurrentInView;
    m_piano->enableSaveState = false;

    (new YSideLayout(container, YSideLayout::kTop))->AddChild(this);
    new YSideLayout(container, YSideLayout::kTop);
    auto* tuning = new YValueButton(container, YString("Tuning"), &m_tuning, false);
    container->AddLabelToLayout(YSharedText(YString("Tuning"), 24), tuning);
    YLayout* row = container->GetCurrentLayout();
    for (const int32_t direction : {-1, 1}) {
        YControl* button = MakeButton(container, YString(), YSharedText(direction < 0 ? "Octave down" : "Octave up", 24));
        button->userValue = direction;
        button->GetClickEvent(kClick).Add([this, direction](YControl&) { OnOctave(direction); });
        row->AddChild(button);
    }
    window.Relayout();
}

YNoteToFrequency::~YNoteToFrequency() = default;

double YNoteToFrequency::GetFrequency() const {
    const YString text = m_dialog.GetEntryText();
    double hertz = TextToDouble(text);
    // The unit is matched in either case, so "1.5 khz" becomes 1500.
    if (text.FindNoCase(YString("kHz")) >= 0) hertz *= 1000;
    // Not a number reads as the lowest frequency.
    if (std::isnan(hertz)) hertz = kLowest;
    return std::clamp(hertz, kLowest, kHighest);
}

void YNoteToFrequency::WriteFrequency(double hertz) { m_dialog.SetEntryText(YString::FromDouble(hertz, 4)); }

void YNoteToFrequency::OnPianoKey() {
    // The inverse of the note formula in the constructor: key 57 at 440 gives 440 * 2^(-12 / 12) =
    // 220. Dividing by 12.0 keeps the fraction of an octave.
    WriteFrequency(m_tuning.Get() * std::pow(2.0, (m_piano->GetCurrentKey() - kReferenceNote) / 12.0));
}

void YNoteToFrequency::OnOctave(int32_t direction) { WriteFrequency(GetFrequency() * (direction > 0 ? 2.0 : 0.5)); }

void PercentTextCallback(YString& out, double value) { PercentToText(out, value); }
