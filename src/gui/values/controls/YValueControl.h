#pragma once

#include "gui/control/YCaptionControl.h"
#include "gui/style/YStyledControls.h"

#include <cstdint>
#include <memory>

class YPopupMenu;
class YXMLItem;
class YStyle;
class YValue;

// The base of every control that shows and edits one typed value, or an interval of two: the
// caption is the value's display text, an optional bar shows the value's position, and the
// editing operations below are what the concrete controls' input handlers call. Every change made
// through the control ends in the change notification, which runs at once.
class YValueControl : public YCaptionControl, public YStyledValues {
public:
    // Bits of flags.
    static constexpr uint8_t kHorizontalBar = 0x01;
    static constexpr uint8_t kOwnsValue = 0x02;
    static constexpr uint8_t kOwnsMaxValue = 0x04;
    static constexpr uint8_t kValueMenuAllowed = 0x08;
    static constexpr uint8_t kTextEntry = 0x10;
    static constexpr uint8_t kValueTextArea = 0x20;
    static constexpr uint8_t kKeepOrder = 0x40;
    static constexpr uint8_t kGroupedMenuAllowed = 0x80;
    static constexpr uint8_t kDefaultFlags = 0xb9;

    // Key codes the value controls read.
    static constexpr uint32_t kKeyBackspace = 8;
    static constexpr uint32_t kKeyEnter = 13;
    static constexpr uint32_t kKeyEscape = 27;
    static constexpr uint32_t kKeyEnd = 35;
    static constexpr uint32_t kKeyHome = 36;
    static constexpr uint32_t kKeyLeft = 37;
    static constexpr uint32_t kKeyUp = 38;
    static constexpr uint32_t kKeyRight = 39;
    static constexpr uint32_t kKeyDown = 40;
    // Cursor codes of the hit areas.
    static constexpr int32_t kCursorHand = 4;
    static constexpr int32_t kCursorVerticalResize = 11;
    static constexpr int32_t kCursorHidden = 13;

    YValueControl(YControl* parent, const YString& name, YValue* value, bool ownsValue, YValue* maxValue,
                  bool ownsMaxValue);
    ~YValueControl() override;

    YValue* GetValue() const { return m_value; }
    YValue* GetMaxValue() const { return m_maxValue; }

    // --- Control operations ---
    void LoadDescription(const YXMLItem& item) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    void Actualise() override;
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;
    void ResetState() override;

    // --- Own virtual operations ---
    virtual void SetValue(YValue* value, bool owned);
    virtual YSharedText GetNameText() const;
    // The linked label's caption, else the name text: it names the parameter in the entry dialog.
    virtual YString GetParameterName() const;

    // Brings the caption (and an interval's order) up to date with the values.
    void UpdateFromValue() override;
    void UpdateStyleState() { Actualise(); }

    // --- Editing operations (which: the max value) ---
    void StepByUnits(int32_t units, bool which);
    void SetPosition(double position, bool which);
    void MeasureTap(bool pressed, bool which);
    void CycleStep(int32_t delta);
    bool HandleRightClick(const YControlMessage* message);
    // The change notification at once ({null, this, 0}); a handler's exception stays inside it
    // (ExecuteOnChange), so the editing operation always goes on.
    int32_t NotifyChange();
    // The state notification at once, after the state was loaded or reset; a handler that throws
    // stops neither the others nor the caller.
    void NotifyStateChange();

    // --- Parameter menu, menu of all values, direct entry ---
    bool ShowParameterMenu();
    void ShowValueMenu();
    void OnValueMenuClosed();
    void EnterValueAsText(bool forMax);
    // The accept handlers of the entry dialog: false with the message when the text was refused.
    bool OnValueTextEntered(const YString& text, YString& error);
    bool OnMaxValueTextEntered(const YString& text, YString& error);
    YPopupMenu* GetValueMenu() const { return m_valueMenu.get(); }
    YControl* GetEntryDialog() const { return m_entryDialog.get(); }

    // --- What the style paints by ---
    int32_t GetValueCount() const override { return m_value ? (m_maxValue ? 2 : 1) : 0; }
    double GetNormalizedValue(int32_t index) const override;
    bool ShowsValueButton() const override { return (flags & kValueTextArea) != 0; }
    // The texts the style draws on knobs: the name text and the value's display text (the caption).
    void GetNameText(YString& out) const override;
    void GetValueText(YString& out) const override;
    void GetValueTextSize(int32_t& width, int32_t& height) override { YValueControl::GetContentSize(width, height); }

    // The common help of the dragged value controls.
    virtual void SaveHelpText(YXMLItem& item);
    bool HasBuiltInHelp() const override { return true; }

    uint8_t flags = kDefaultFlags;
    uint8_t textColorFlags = 1;
    int16_t barAlpha = 0;
    int16_t barTint = -1;
    uint8_t textAlpha = 255;
    int32_t textAlphaIndex = -1;
    int32_t textTintIndex = -1;

    // The process-wide tap clock (0: no press pending).
    static int64_t& TapClock();

protected:
    // The scaled style when it is the common style; null for a plain one.
    YStyle* GetCommonStyle() const;
    // The window's DPI scale factor.
    double GetScale() const;
    // Buttons held on this control: set by a press or double click here, cleared at the release.
    uint8_t heldButtons = 0;
    void TrackButtons(const YControlMessage& message);
    // True while the button of the release message was pressed on this control; clears it.
    bool TakeHeld(const YControlMessage& message);
    // Where the pointer goes after a drag move: the anchor unless the pointer cannot be held.
    YPoint NextAnchor(const YControlMessage& message, YPoint anchor, YPoint point);

private:
    YValue* ValueOf(bool which) const { return which ? m_maxValue : m_value; }
    void ReplaceEntryDialog(std::unique_ptr<YControl> dialog);
    void ReplaceValueMenu(std::unique_ptr<YPopupMenu> menu);
    void RunValueWindow(std::unique_ptr<YControl> window);
    bool AcceptText(YValue* value, const YString& text, YString& error);
    void DeleteOwnedValues();

    YValue* m_value = nullptr;
    YValue* m_maxValue = nullptr;
    std::unique_ptr<YPopupMenu> m_valueMenu;
    std::unique_ptr<YControl> m_entryDialog;
};

// Whether a right click sets the default value rather than open the parameter menu: Ctrl alone
// held, unless the global setting swaps the two.
bool RightClickSetsDefault(const YControlMessage& message);
// The parameter menu of a control at the pointer, run modally: 1 "Default value", 2 "Help" (shown
// here, offered when the control has a help text), 0 when nothing was chosen, -1 when the control
// went away meanwhile.
int64_t RunParameterMenu(YControl& control);

// A copy of a description without its "value" and "maxvalue" items, which describe the values of
// a control and not its children.
void StripValueItems(const YXMLItem& item, YXMLItem& copy);
