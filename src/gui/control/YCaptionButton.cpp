// Caption buttons: the records a window keeps for its caption bar, the standard caption actions
// (help, collapse, minimize, maximize or restore, close) and the window commands behind them.

#include "gui/control/YCaptionButton.h"

#include "gui/control/WindowBackEnd.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

namespace {
// The static is built on first use, so a reader may be installed even while other statics are
// still being initialised. It is empty until then, and callers test it before calling.
YSwitchedStateReader& SwitchedStateReader() {
    static YSwitchedStateReader reader;
    return reader;
}

YCaptionToolRunner& CaptionToolRunner() {
    static YCaptionToolRunner runner;
    return runner;
}

// OnHelpButton needs both a mode other than 0 and a runner, so the defaults leave the generator
// off.
struct DocumentationSetting {
    int32_t mode = 0;
    YDocumentationRunner runner;
};

DocumentationSetting& Documentation() {
    static DocumentationSetting setting;
    return setting;
}

// Tested as (state & mask) == mask: every key of the mask must be held, and other state bits do
// not matter.
constexpr uint8_t kCtrlAltShift = YControlMessage::kControl | YControlMessage::kAlt | YControlMessage::kShift;
constexpr uint8_t kCtrlShift = YControlMessage::kControl | YControlMessage::kShift;
} // namespace

void SetSwitchedStateReader(YSwitchedStateReader reader) { SwitchedStateReader() = std::move(reader); }
void SetCaptionToolRunner(YCaptionToolRunner runner) { CaptionToolRunner() = std::move(runner); }
const YSwitchedStateReader& GetSwitchedStateReader() { return SwitchedStateReader(); }
const YCaptionToolRunner& GetCaptionToolRunner() { return CaptionToolRunner(); }
const YDocumentationRunner& GetHelpButtonDocumentation() { return Documentation().runner; }
void SetHelpButtonDocumentation(int32_t mode, YDocumentationRunner runner) {
    Documentation().mode = mode;
    Documentation().runner = std::move(runner);
}

// --- The record ---

YCaptionButton::YCaptionButton(const YString& name_, const YSharedText& caption, bool switchable,
                               const YBinding<bool>& switched)
    : name(name_), iconCaption(caption) {
    // flags1 starts as 0xD3, where the 0x20 bit is clear: a switchable button ends with 0xF3, any
    // other keeps 0xD3.
    if (switchable)
        flags1 |= kSwitchable;
    else
        flags1 &= static_cast<uint8_t>(~kSwitchable);
    // An outside variable is kept by pointer, so it must outlive the record, and clicks write
    // straight into it. The default argument has no value and leaves the binding unset.
    switchedBinding.Take(switched);
}

YCaptionButton::~YCaptionButton() = default;

bool LinkCaptionButtonRecord(YControl& button, YCaptionButton& record) {
    // The table probes a tag from the XOR of its bytes: "CCBI" starts at slot 11 and wraps at 16, and
    // a slot already holding "CCBI" is the one reused.
    if (!button.GetTaggedEntries().StoreValue(kCaptionButtonRecordTag, &record)) return false;
    // Set only once the table has taken the record, so a full table leaves the record's earlier
    // link as it was.
    record.button = &button;
    return true;
}

YCaptionButton* FindCaptionButtonRecord(YControl& button) {
    YTaggedEntry* entry = button.GetTaggedEntries().Find(kCaptionButtonRecordTag);
    // The cast is unchecked and relies on this tag holding nothing but records stored by
    // LinkCaptionButtonRecord.
    return entry && entry->kind == YTaggedEntry::kValue ? static_cast<YCaptionButton*>(entry->pointer)
                                                        : nullptr;
}

// Takes ownership: the button must come from new and be added only once, since a second shared_ptr
// made from the same pointer would delete it twice. Wrapping it first also frees it if the list
// cannot grow.
void YControl::AddCaptionButton(YCaptionButton* button) {
    if (!button) return;
    std::shared_ptr<YCaptionButton> owned(button);
    button->m_owner = this;
    // Only SetColor marks a colour as the button's own; one written directly to the color field is
    // replaced here.
    if (!button->HasOwnColor()) button->color = colorize;
    m_captionButtonList.push_back(std::move(owned));
    Relayout();
}

void YControl::OnCaptionButtonClick(YControl& button) {
    YCaptionButton* record = FindCaptionButtonRecord(button);
    if (!record) return;
    bool switched = false;
    // The binding is updated before the handlers run, so they already see the new state. When the
    // reader answers false, the binding keeps its value.
    if (const YSwitchedStateReader& reader = SwitchedStateReader(); reader && reader(button, switched))
        record->switchedBinding.Set(switched);
    // The record may go with its window inside the handler: fire from a copy of the event.
    const YControlCallbacks event = record->events[0];
    event.Fire(button);
}

// --- Caption actions ---

uint8_t YControl::GetInputState() const {
    // Without services the state is 0, so no key combination matches.
    YControlServices* services = GetControlServices();
    const YControl* window = m_window ? m_window : this;
    return services ? services->GetInputState(const_cast<YControl*>(window)) : 0;
}

void YControl::OnHelpButton() {
    const DocumentationSetting& documentation = Documentation();
    // The generator takes the place of the help text. With only Ctrl and Shift held the test fails
    // and the help is presented as usual.
    if (documentation.mode != 0 && documentation.runner &&
        (GetInputState() & kCtrlAltShift) == kCtrlAltShift) {
        documentation.runner(m_window ? *m_window : *this);
        return;
    }
    if (const YHelpPresenter& presenter = GetHelpPresenter()) presenter(*this, GetContextHelpText());
}

void YControl::OnCaptionRightClick() {
    const uint8_t state = GetInputState();
    // Alt is left out of the mask, so Ctrl+Shift and Ctrl+Shift+Alt both pass; Alt then only
    // selects the structure dump.
    if ((state & kCtrlShift) != kCtrlShift) return;
    if (const YCaptionToolRunner& runner = CaptionToolRunner())
        runner(m_window ? *m_window : *this, (state & YControlMessage::kAlt) != 0);
}

void YControl::OnCaptionAction(int32_t action) {
    YControl* window = m_window ? m_window : this;
    switch (action) {
    case kCaptionHelp: OnHelpButton(); break;
    case kCaptionCollapse:
        // Collapsing toggles this control itself, while the minimize, maximize and close cases act
        // on its window.
        if (collapsable) SetCollapsed({!IsCollapsed(), this, true});
        break;
    case kCaptionMinimize:
        // The whole owner chain goes down: for a dialog owned by a main window, first the dialog,
        // then the main window. An owner without a native window is skipped, but the walk goes on
        // past it.
        if (YWin32WindowSystem* backEnd = WindowBackEnd())
            for (YControl* w = window; w; w = w->m_owner)
                if (w->m_hasNativeWindow) backEnd->MinimizeWindow(w);
        break;
    case kCaptionMaximize:
        if (window->IsWindowMaximized())
            window->RestoreWindow();
        else
            window->MaximizeWindow();
        break;
    case kCaptionClose:
        // The window may refuse; a window that closes may be destroyed by its close handlers.
        if (window->CanClose()) window->RequestClose();
        break;
    default: break;
    }
}

bool YControl::CanMinimize() const {
    // Follows the same owner chain as the minimize action, so one owner that disallows it is
    // enough to refuse.
    for (const YControl* w = m_window ? m_window : this; w; w = w->m_owner)
        if (!w->minimizeAllowed) return false;
    return true;
}

bool YControl::IsWindowMaximized() const {
    const YControl* window = m_window ? m_window : this;
    YWin32WindowSystem* backEnd = WindowBackEnd();
    return backEnd && window->m_hasNativeWindow && backEnd->IsWindowMaximized(const_cast<YControl*>(window));
}

void YControl::MaximizeWindow() {
    YControl* window = m_window ? m_window : this;
    YWin32WindowSystem* backEnd = WindowBackEnd();
    // Being resizable in one direction is enough.
    if (!backEnd || !window->m_hasNativeWindow || !(window->resizableX || window->resizableY)) return;
    // The control holding the mouse gives it up before the window changes size under it.
    if (window->m_capture) window->m_capture->SetCapture(false);
    backEnd->MaximizeWindow(window);
}

void YControl::RestoreWindow() {
    YControl* window = m_window ? m_window : this;
    YWin32WindowSystem* backEnd = WindowBackEnd();
    // Resizability is not asked here, so a maximized window that has since become fixed in size
    // can still be restored.
    if (!backEnd || !window->m_hasNativeWindow) return;
    if (window->m_capture) window->m_capture->SetCapture(false);
    backEnd->RestoreWindow(window);
}
