#pragma once

#include "core/values/YColor.h"
#include "gui/control/YBinding.h"
#include "gui/control/YCaptionControl.h"
#include "gui/style/YStyledControls.h"

#include <cstdint>
#include <functional>
#include <vector>

class YDocumentationContext;

class YGUITypeRegistry;
class YStringArray;

// A caption control with two events of its own: the reset event after a parent's state reset,
// and the value event of a value notification.
class YButtonBase : public YCaptionControl {
public:
    using ValueHandler = std::function<void(YControl& sender, int64_t value)>;

    YButtonBase(YControl* parent, const YString& name, const YSharedText& caption);
    void OnParentStateChanged() override;
    // A value handed to the button by its owner: the value event fires at once.
    void OnValueNotification(int64_t value);

    YControlCallbacks& GetResetEvent() { return m_resetEvent; }
    void AddValueHandler(ValueHandler handler) { m_valueHandlers.push_back(std::move(handler)); }

private:
    YControlCallbacks m_resetEvent;
    std::vector<ValueHandler> m_valueHandlers;
};

// The push button: a click fires its click event (the control's click event, queued, or at once for
// a button with a modal value, which then ends its window's run with that value) and its change
// event (queued). It can be a switch, a member of a radio group (a shared int32 and a ring of
// buttons), the window's default button, or a flat translucent button.
class YButton : public YButtonBase, public YStyledCaptionButton {
public:
    // Flags A.
    static constexpr uint8_t kHasSwitchedCaption = 0x01;
    static constexpr uint8_t kMouseDown = 0x02;
    static constexpr uint8_t kEnterDown = 0x04;
    static constexpr uint8_t kMarked = 0x08;
    static constexpr uint8_t kSwitchable = 0x10;
    static constexpr uint8_t kClickToggles = 0x20;
    static constexpr uint8_t kUnswitchable = 0x40;
    static constexpr uint8_t kUseSecondCaption = 0x80;
    // Flags B.
    static constexpr uint8_t kColoredBySwitch = 0x01;
    static constexpr uint8_t kBackgroundAlways = 0x02;
    static constexpr uint8_t kRegisteredDefault = 0x04;
    // Standard kinds.
    enum Kind : int32_t { kOk = 0, kCancel = 1, kClose = 2, kYes = 3, kNo = 4, kProcess = 5 };
    static constexpr int32_t kEnterKey = 13;

    YButton(YControl* parent, const YString& name, const YSharedText& caption);
    // A standard dialog button: its caption, icon and modal value by kind.
    struct KindTag {};
    YButton(KindTag, YControl* parent, const YString& name, int32_t kind);
    // A switch whose state is bound to the binding.
    YButton(YControl* parent, const YString& name, const YSharedText& caption, const YBinding<bool>& switched);

    void LoadDescription(const YXMLItem& item) override;
    uint8_t GetPaintState() const override;
    bool PaintElement(YDrawer& drawer, uint8_t state) override;
    int32_t OnWindowMessageHook(YControlMessage& message) override;
    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint point) override;
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;
    void OnStyleChanged() override;
    using YCaptionControl::GetCaption;

    // The click: toggling or the radio group, then the change and click events.
    virtual void Click(YPoint point);
    // Press and release of the mouse and of Enter; a press answers whether the button stays held.
    virtual bool OnPress(YPoint point);
    virtual void OnRelease(YPoint point);
    virtual void OnKeyPress(YPoint point);
    virtual void OnKeyRelease(YPoint point);

    // Enter anywhere in the window (not taken by the focused control) clicks this button.
    void RegisterWithWindow();
    void SetSwitched(bool switched) override;
    bool IsSwitched() const;
    // The state the button shows: its radio group's, else its own switch.
    bool IsShownSwitched() const;
    void SetSwitchedBinding(const YBinding<bool>& binding) { m_switched.Take(binding); }
    void SetActiveBinding(const YBinding<bool>& binding) { m_active.Take(binding); }
    void SetSwitchedValue(int32_t value);
    void SetUnswitchedValue(int32_t value);
    int32_t GetSwitchedValue() const { return m_switchedValue; }
    int32_t GetUnswitchedValue() const { return m_unswitchedValue; }
    // The group value is owned by the caller and must outlive the button.
    void SetRadioGroup(int32_t* group);
    int32_t* GetRadioGroup() const { return m_group; }
    // The ring of a radio group: the owner links each button to the next, the last to the first.
    void SetNextInRing(YButton* next) { m_next = next; }
    YButton* GetNextInRing() const { return m_next; }
    void SetLookKind(bool withBackground);
    void SetSwitchedText(const YSharedText& caption);
    void SetActiveText(const YSharedText& caption) override;
    void SetSecondText(const YSharedText& caption) override;

    // What the caption bar sets on the buttons it makes for caption-button records: a switchable
    // record's button switches on a click and shows the record's bound state.
    void SetSwitchable(bool switchable) override { SetFlag(kSwitchable, switchable); }
    void SetToggleOnClick(bool toggle) override { SetFlag(kClickToggles, toggle); }
    void SetUnswitchable(bool unswitchable) override { SetFlag(kUnswitchable, unswitchable); }
    void SetSwitchedText(const YSharedText* caption) override;
    void BindSwitched(const YBinding<bool>& binding) override;
    void BindActive(const YBinding<bool>& binding) override { SetActiveBinding(binding); }
    void ClearSwitchedText();
    // The point of the latest click, in control coordinates.
    YPoint GetClickPoint() const { return m_clickPoint; }

    // The documentation event: handlers that document what the button opens, run when the
    // documentation generator reaches the button.
    using DocumentationHandler = std::function<void(YControl& sender, YDocumentationContext& context)>;
    void AddDocumentationHandler(DocumentationHandler handler) { m_documentationHandlers.push_back(std::move(handler)); }
    void AddDocumentation(YDocumentationContext& context) override;

    uint8_t flagsA = kClickToggles;
    uint8_t flagsB = 0;
    int32_t backgroundColorIndex = -1;
    YColor backgroundColor{};
    uint8_t clickedAlpha = 255;
    uint8_t fillAlpha = 255;
    // 255 none; 0 or 1 fixes whether the content is drawn inverted.
    uint8_t inversionOverride = 255;

protected:
    // The second caption where it fits the hint, the active one, the switched one, else the own.
    const YSharedText& GetShownCaption(YDrawer* drawer, YSize sizeHint) override;
    // Makes the caption the button's own, centred both ways.
    static YSharedText PrepareCaption(const YSharedText& caption);
    void RepaintRingShowing(int32_t groupValue);
    void PaintFlat(YDrawer& drawer, uint8_t state);

private:
    void SetFlag(uint8_t flag, bool on) { flagsA = on ? (flagsA | flag) : (flagsA & static_cast<uint8_t>(~flag)); }
    void SetDefaults();
    YPoint PointOf(const YControlMessage& message) const;

    std::vector<DocumentationHandler> m_documentationHandlers;
    YSharedText m_switchedCaption;
    YSharedText m_activeCaption;
    YSharedText m_secondCaption;
    YBinding<bool> m_switched{false};
    YBinding<bool> m_active{false};
    int32_t* m_group = nullptr;
    int32_t m_switchedValue = 0;
    int32_t m_unswitchedValue = -1;
    YButton* m_next = nullptr;
    YPoint m_clickPoint;
    bool m_hoverShown = false;
};

// A button that takes files dropped on it: the files-dropped event fires with their paths.
class YFileDropButton : public YButton {
public:
    using FilesHandler = std::function<void(YControl& sender, const YStringArray& paths)>;
    YFileDropButton(YControl* parent, const YString& name);
    bool AcceptFiles(const YStringArray& paths) override;
    void AddFilesHandler(FilesHandler handler) { m_filesHandlers.push_back(std::move(handler)); }

private:
    std::vector<FilesHandler> m_filesHandlers;
};

// Registers "button", and makes these buttons the control base's dialog buttons.
void RegisterButtons(YGUITypeRegistry& registry);
// Makes the button the window's default button: a push button registers itself with its window,
// another control only becomes the window's default.
void RegisterDefaultButton(YControl& window, YControl& button);
