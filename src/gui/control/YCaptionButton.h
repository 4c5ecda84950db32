#pragma once

#include "core/containers/YTaggedEntryTable.h"
#include "core/text/YString.h"
#include "gui/control/YBinding.h"
#include "gui/control/YControl.h"
#include "gui/drawing/text/YText.h"

#include <cstdint>
#include <functional>

// A button of a window's caption bar that code adds to the window (YControl::AddCaptionButton); the
// style's caption bar makes a real button for it and links the two through the button's "CCBI"
// attachment.
class YCaptionButton {
public:
    // Flags 1.
    static constexpr uint8_t kVisible = 0x01;
    static constexpr uint8_t kEnabled = 0x02;
    static constexpr uint8_t kIgnoresMouse = 0x04;
    static constexpr uint8_t kFlat = 0x08;
    static constexpr uint8_t kEnabledByParentState = 0x10;
    static constexpr uint8_t kSwitchable = 0x20;
    static constexpr uint8_t kClickToggles = 0x40;
    static constexpr uint8_t kFurtherFlag = 0x80;
    // Flags 2.
    static constexpr uint8_t kAutoSize = 0x01;
    static constexpr uint8_t kUpperCase = 0x02;
    static constexpr uint8_t kSpacerAfter = 0x04;
    static constexpr uint8_t kUnswitchable = 0x08;
    static constexpr uint8_t kHasSwitchedCaption = 0x10;
    static constexpr uint8_t kHasSecondCaption = 0x20;
    static constexpr uint8_t kOpaqueCaption = 0x40;

    static constexpr uint32_t kDefaultColor = 0x808080;

    YCaptionButton(const YString& name, const YSharedText& caption, bool switchable,
                   const YBinding<bool>& switched = YBinding<bool>());
    virtual ~YCaptionButton();
    YCaptionButton(const YCaptionButton&) = delete;
    YCaptionButton& operator=(const YCaptionButton&) = delete;

    // Called when the window's style state is refreshed (YControl::UpdateStyle).
    virtual void UpdateStyle(YControl& /*window*/) {}

    // The colour; a button without one of its own takes its window's colour when it is added.
    void SetColor(uint32_t value) {
        color = value;
        m_ownColor = true;
    }
    bool HasOwnColor() const { return m_ownColor; }
    YControl* GetOwner() const { return m_owner; }

    YString name;
    YSharedText iconCaption;
    YSharedText switchedCaption;
    YSharedText activeCaption;
    YSharedText secondCaption;
    YBinding<bool> switchedBinding;
    YBinding<bool> activeBinding;
    YString helpText;
    YTaggedEntryTable<8> entries;
    // The button that shows the record while the caption bar has one.
    YControl* button = nullptr;
    // The click event, then two more.
    YControlCallbacks events[3];
    int32_t minClientWidth = 0;
    int32_t maxClientWidth = 2147483647;
    uint8_t flags1 = 0xD3;
    uint8_t flags2 = 1;
    uint8_t order = 0;
    uint32_t color = kDefaultColor;
    int32_t layoutRatioX = 0;

private:
    friend class YControl;
    YControl* m_owner = nullptr;
    bool m_ownColor = false;
};

// The "CCBI" tag: a caption-bar button's link to its record.
constexpr int32_t kCaptionButtonRecordTag = MakeTag("CCBI");
// The first slot a caption-bar button's record link is probed from.
constexpr int32_t kCaptionButtonRecordSlot = 11;

// Attaches the record to a caption-bar button under "CCBI" (not owned): probed from slot 11 with
// wrap-around, a slot already tagged "CCBI" is reused. False when the button's table is full.
bool LinkCaptionButtonRecord(YControl& button, YCaptionButton& record);
// The record linked to a caption-bar button, or null.
YCaptionButton* FindCaptionButtonRecord(YControl& button);

// How a caption-bar button tells its switched state (its radio group's value or its switched
// binding); the button class installs it. False: the button keeps no switched state.
using YSwitchedStateReader = std::function<bool(YControl& button, bool& switched)>;
void SetSwitchedStateReader(YSwitchedStateReader reader);
const YSwitchedStateReader& GetSwitchedStateReader();

// The caption tools behind a right click on a caption bar with Ctrl and Shift held: a screenshot of
// the window, or with Alt the dump of its control structure.
using YCaptionToolRunner = std::function<void(YControl& window, bool structureDump)>;
void SetCaptionToolRunner(YCaptionToolRunner runner);
const YCaptionToolRunner& GetCaptionToolRunner();

// The documentation generator that a help button runs for its window while the documentation mode
// is on and Ctrl, Alt and Shift are held.
using YDocumentationRunner = std::function<void(YControl& window)>;
void SetHelpButtonDocumentation(int32_t mode, YDocumentationRunner runner);
const YDocumentationRunner& GetHelpButtonDocumentation();

