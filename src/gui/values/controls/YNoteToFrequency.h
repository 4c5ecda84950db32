#pragma once

#include "gui/control/YControl.h"
#include "gui/values/YDoubleValues.h"

class YPiano;
class YValueEntryDialog;

// The row below the editor of a frequency's entry dialog: a piano whose keys write their note's
// frequency into the editor, the reference pitch of note 69 as a "Tuning" value button, and
// buttons that halve or double the typed frequency.
class YNoteToFrequency : public YControl {
public:
    // Made under the dialog's extension container; null when the dialog has none.
    static YNoteToFrequency* Create(YControl& dialog, double minimum, double maximum);
    ~YNoteToFrequency() override;

    void OnPianoKey();
    void OnOctave(int32_t direction);
    // The frequency now typed in the editor, in 0.00001 .. 20000 Hz.
    double GetFrequency() const;

    YPiano* GetPiano() const { return m_piano; }
    YFrequencyValue& GetTuning() { return m_tuning; }
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }

private:
    YNoteToFrequency(YControl* container, YValueEntryDialog& dialog, YControl& window, double minimum,
                     double maximum);
    void WriteFrequency(double hertz);

    double m_minimum;
    double m_maximum;
    YValueEntryDialog& m_dialog;
    YPiano* m_piano = nullptr;
    YFrequencyValue m_tuning;
};

// The value as a percentage text, for axis texts.
void PercentTextCallback(YString& out, double value);
