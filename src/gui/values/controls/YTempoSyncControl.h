#pragma once

#include "gui/control/YControl.h"
#include "gui/values/YEnumValue.h"

#include <cstdint>

// The row below the editor of a time's entry dialog: a "Sync" choice among the note lengths from
// "1/128 T" to "32 D" (each length as a triplet, plain and dotted).
class YTempoSyncControl : public YControl {
public:
    static constexpr int32_t kNoteLengthCount = 39;

    // Made under the dialog's extension container; null when the dialog has none.
    static YTempoSyncControl* Create(YControl& dialog);
    ~YTempoSyncControl() override;

    YEnumValue& GetNoteLength() { return m_noteLength; }
    YControl& GetDialog() const { return m_dialog; }
    // The note lengths in their order.
    static const char* const* GetNoteLengthNames();

private:
    YTempoSyncControl(YControl* container, YControl& dialog);

    YControl& m_dialog;
    const char* const* m_names;
    YEnumValue m_noteLength;
};
