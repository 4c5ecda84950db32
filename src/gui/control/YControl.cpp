// The control tree: construction and teardown, flags, geometry, captions and help, and the
// window operations of top-level window controls (native window, show and hide, modal runs).

#include "gui/control/YControl.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/text/YStringArray.h"
#include "gui/control/WindowBackEnd.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/YStylePass.h"
#include "gui/control/YWindowPainter.h"
#include "gui/window/YControlServices.h"
#include "core/containers/YTaggedEntryTable.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"

#include <algorithm>

namespace {
YHelpPresenter& HelpPresenter() {
    static YHelpPresenter presenter;
    return presenter;
}

template <class T> void EraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

} // namespace

static YStyleBase*& InstalledDefaultStyle() {
    static YStyleBase* style = nullptr;
    return style;
}

YStyleBase& GetDefaultStyle() {
    static YStyleBase plain;
    YStyleBase* installed = InstalledDefaultStyle();
    return installed ? *installed : plain;
}

void SetDefaultStyle(YStyleBase* style) {
    InstalledDefaultStyle() = style;
    YStylePass::Invalidate();
}

// A pass may hold the style going, or one of its scaled copies.
YStyleBase::~YStyleBase() { YStylePass::Invalidate(); }

// The content starts where the layouts place it: below a caption band, inside the frame.
YRect YStyleBase::GetContentRect(YControl& control) { return control.GetContentArea(); }

void SetHelpPresenter(YHelpPresenter presenter) { HelpPresenter() = std::move(presenter); }
const YHelpPresenter& GetHelpPresenter() { return HelpPresenter(); }

void YControlCallbacks::Fire(YControl& sender) const {
    // A handler may add handlers or destroy the sender: run over a copy and stop when it is gone.
    const std::vector<Handler> handlers = m_handlers;
    const std::weak_ptr<char> alive = sender.GetAliveToken();
    for (const Handler& handler : handlers) {
        if (alive.expired()) return;
        handler(sender);
    }
}

void YControlCallbacks::FireGuarded(YControl& sender, const YString& context) const {
    const std::vector<Handler> handlers = m_handlers;
    const std::weak_ptr<char> alive = sender.GetAliveToken();
    for (const Handler& handler : handlers) {
        if (alive.expired()) return;
        RunGuarded(context, [&] { handler(sender); });
    }
}

bool YControlKeyEvent::Fire(YControl& sender, int32_t key, uint8_t modifiers) const {
    const std::vector<Handler> handlers = m_handlers;
    const std::weak_ptr<char> alive = sender.GetAliveToken();
    for (const Handler& handler : handlers) {
        if (alive.expired()) return true;
        if (handler(sender, key, modifiers)) return true;
    }
    return false;
}

// --- Construction and teardown ---

YControl& YControl::GetRoot() {
    static YControl root{RootTag{}};
    return root;
}

YControl::YControl(RootTag) : m_isRoot(true) {}

YControl::YControl(YControl* parent, const YString& name) : m_name(name) {
    InstallControlServices();
    Attach(parent);
}

YControl::YControl(WindowTag, YControl* owner, const YString& name) : m_name(name) {
    InstallControlServices();
    Attach(&GetRoot());
    m_owner = owner;
    if (owner) owner->m_ownedWindows.push_back(this);
}

YTaggedEntryTable<16>& YControl::GetTaggedEntries() {
    if (!m_tagged) m_tagged = std::make_unique<YTaggedEntryTable<16>>();
    return *m_tagged;
}

void YControl::Attach(YControl* parent) {
    m_parent = parent;
    if (!parent) return; // a plain control: the root of a tree of its own
    parent->m_children.push_back(this);
    if (parent->m_isRoot) {
        m_window = this;
        m_controlType = kWindow;
    } else {
        m_window = parent->m_window;
        m_style = parent->m_style;
    }
}

YControl::~YControl() {
    // Nothing is saved or laid out while the tree comes down.
    autoSaveState = false;
    YControl* window = m_isRoot ? nullptr : m_window;
    const bool laidOut = window && window->m_laidOut;
    if (window) window->m_laidOut = false;
    m_notifyEvents[kOnDestroy].Fire(*this);
    if (GetWindows()) GetWindows()->RemoveFromInvalidationQueue(this);
    if (m_modalRunning)
        if (YWin32WindowSystem* backEnd = WindowBackEnd()) backEnd->WakeMessageLoop(this, kModalCancel);
    if (m_owner) EraseValue(m_owner->m_ownedWindows, this);
    // The painter and the style let go of what they keep for the control.
    if (!m_isRoot) {
        if (YWindowPainter* painter = GetWindowPainter()) painter->ReleaseControl(*this);
        GetStyle().ReleaseControl(*this);
    }
    while (!m_children.empty()) delete m_children.back();
    DeleteLayouts();
    if (m_holdingLayout) m_holdingLayout->RemoveChild(this);
    if (m_window && m_window != this) m_window->ForgetInWindow(this);
    if (m_parent) {
        EraseValue(m_parent->m_children, this);
        if (m_parent->m_clientControl == this) m_parent->m_clientControl = nullptr;
    }
    // The native window goes before the owned windows are asked to close: a window in a modal run
    // ends it as cancelled, the others close. They are not destroyed: they keep their state as any
    // window closed does.
    if (m_hasNativeWindow) DestroySystemWindow();
    for (YControl* owned : std::vector<YControl*>(m_ownedWindows)) {
        owned->m_owner = nullptr;
        owned->RequestClose();
    }
    m_ownedWindows.clear();
    if (window && window != this) window->m_laidOut = laidOut;
    m_alive.reset();
}

void YControl::ForgetInWindow(YControl* control) {
    if (m_focused == control) m_focused = nullptr;
    if (m_hovered == control) m_hovered = nullptr;
    if (m_pressed == control) m_pressed = nullptr;
    if (m_capture == control) {
        m_capture = nullptr;
        if (m_hasNativeWindow)
            if (YWin32WindowSystem* backEnd = WindowBackEnd()) backEnd->SetMouseCapture(this, false);
    }
    EraseValue(m_messageHooks, control);
    EraseValue(m_paintNotices, control);
}

YControl* YControl::FindChild(const YString& name) const {
    for (YControl* child : m_children) {
        if (child->m_name.CompareNoCase(name) == 0) return child;
        if (YControl* found = child->FindChild(name)) return found;
    }
    return nullptr;
}

YString YControl::GetIdentifierPath(int32_t maxLength) const {
    std::vector<const YControl*> chain;
    for (const YControl* c = this; c && !c->m_isRoot; c = c->m_parent)
        if (!c->m_name.IsEmpty()) chain.push_back(c);
    YString path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.IsEmpty()) path.Append(YString("_"));
        const YString& name = (*it)->m_name;
        path.Append(name.GetLength() > maxLength ? name.Mid(0, maxLength) : name);
    }
    return path;
}

// --- Flags ---

bool YControl::IsShownInTree() const {
    for (const YControl* c = this; c && !c->m_isRoot; c = c->m_parent)
        if (!c->m_visible) return false;
    return true;
}

bool YControl::IsEnabledInTree() const {
    for (const YControl* c = this; c && !c->m_isRoot; c = c->m_parent) {
        if (!c->m_enabled) return false;
        if (c->m_parent && !c->m_parent->enabledSubControls) return false;
    }
    return true;
}

namespace {
// The next control after the one in tree order that can take the focus, or null.
YControl* NextFocusable(YControl* window, YControl* after) {
    std::vector<YControl*> order;
    std::vector<YControl*> stack{window};
    while (!stack.empty()) {
        YControl* c = stack.back();
        stack.pop_back();
        order.push_back(c);
        const auto& children = c->GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    const auto start = std::find(order.begin(), order.end(), after);
    for (auto it = start == order.end() ? order.begin() : start + 1; it != order.end(); ++it)
        if ((*it)->tabStop && (*it)->IsShownInTree() && (*it)->IsEnabledInTree()) return *it;
    return nullptr;
}

} // namespace

YControl* YControl::NextTabStop(YControl* window, YControl* from, bool backwards) {
    std::vector<YControl*> order;
    std::vector<YControl*> stack{window};
    while (!stack.empty()) {
        YControl* c = stack.back();
        stack.pop_back();
        if (c != window) order.push_back(c);
        for (auto it = c->m_children.rbegin(); it != c->m_children.rend(); ++it) stack.push_back(*it);
    }
    if (backwards) std::reverse(order.begin(), order.end());
    const auto at = std::find(order.begin(), order.end(), from);
    const size_t start = at == order.end() ? 0 : static_cast<size_t>(at - order.begin()) + 1;
    for (size_t i = 0; i < order.size(); ++i) {
        YControl* c = order[(start + i) % order.size()];
        if (c->tabStop && c->IsShownInTree() && c->IsEnabledInTree()) return c;
    }
    return nullptr;
}

namespace {
// Whether the focus is on the control or, for a control inside a window, on one of its descendants.
bool HoldsFocus(YControl* window, YControl* control) {
    YControl* focused = window->GetFocusedControl();
    if (focused == control) return true;
    if (control == window) return false;
    for (YControl* c = focused; c; c = c->GetParent())
        if (c == control) return true;
    return false;
}

void MoveFocusOn(YControl* control) {
    YControl* window = control->GetWindow();
    if (!window || !HoldsFocus(window, control)) return;
    if (YControl* next = NextFocusable(window, control))
        next->SetFocus();
    else
        window->SetFocus();
}
} // namespace

void YControl::Enable(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    Invalidate();
    if (YControl* label = GetLinkedLabel()) label->Enable(enabled);
    if (!enabled) MoveFocusOn(this);
}

bool YControl::Show(bool visible) {
    if (m_visible == visible) return false;
    if (!visible) Invalidate();
    m_visible = visible;
    if (YControl* label = GetLinkedLabel()) label->m_visible = visible;
    if (!visible) MoveFocusOn(this);
    Relayout();
    if (visible) Invalidate();
    return true;
}

bool YControl::HasFocus() const { return m_window && m_window->m_focused == this; }

// --- Geometry ---

void YControl::SetRect(const YRect& rect) {
    m_position = {rect.left, rect.top};
    m_size = {rect.GetWidth(), rect.GetHeight()};
}

YPoint YControl::GetOffsetInParent() const {
    if (overlayControl || !m_parent) return m_position;
    return {m_position.x + m_parent->m_contentOrigin.x, m_position.y + m_parent->m_contentOrigin.y};
}

YPoint YControl::GetPositionInWindow() const {
    if (IsTopLevel() || !m_parent || m_parent->m_isRoot) return {0, 0};
    const YPoint parent = m_parent->GetPositionInWindow();
    const YPoint offset = GetOffsetInParent();
    return {parent.x + offset.x, parent.y + offset.y};
}

YRect YControl::GetRectInWindow() const {
    YRect rect = GetClientRect();
    const YPoint origin = GetPositionInWindow();
    rect.Offset(origin.x, origin.y);
    return rect;
}

bool YControl::HitTest(YPoint point) const {
    return point.x >= 0 && point.y >= 0 && point.x < m_size.width && point.y < m_size.height;
}

YPoint YControl::WindowToControl(YWindowPoint point) const {
    const YPoint origin = GetPositionInWindow();
    return {point.x - origin.x, point.y - origin.y};
}

// --- Caption and help ---

void YControl::SetCaption(const YString& caption, int32_t captionType) {
    m_caption = caption;
    m_captionText = YSharedText(caption, 0);
    if (captionType >= 0) m_captionType = captionType;
    if (IsTopLevel() && m_hasNativeWindow)
        if (YWin32WindowSystem* backEnd = WindowBackEnd()) backEnd->SetWindowTitle(this);
    Relayout();
}

void YControl::SetCaptionText(const YSharedText& text) {
    m_captionText = text;
    Invalidate();
}

void YControl::SetCaptionType(int32_t type) {
    m_captionType = type;
    Relayout();
}

void YControl::SetHelpText(const YString& text) {
    m_helpText = text;
    if (!text.IsEmpty()) {
        useParentHelp = false;
        captionButtons |= 0x08;
    }
}

YString YControl::GetContextHelpText() const {
    for (const YControl* c = this; c && !c->m_isRoot; c = c->m_parent) {
        if (c->useParentHelp) continue;
        // A help-transparent container speaks for the controls inside it even without help of its own.
        if (c->helpTransparent) {
            YString gathered = c->GatherHelpText();
            if (!gathered.IsEmpty()) return gathered;
        } else if (!c->m_helpText.IsEmpty()) {
            return c->m_helpText;
        }
    }
    return {};
}

YString YControl::GetNearestHelpText() const {
    for (const YControl* c = this; c && !c->m_isRoot; c = c->m_parent)
        if (!c->useParentHelp && !c->m_helpText.IsEmpty()) return c->m_helpText;
    return {};
}

namespace {
void AppendHelpLine(YString& text, const YString& line) {
    if (line.IsEmpty()) return;
    if (!text.IsEmpty()) text.Append(u'\n');
    text.Append(line);
}

void GatherChildrenHelp(const std::vector<YControl*>& children, YString& text) {
    for (const YControl* child : children) {
        if (!child->IsVisible() || !child->includeInParentHelp) continue;
        AppendHelpLine(text, child->GetHelpText());
        if (child->helpTransparent) GatherChildrenHelp(child->GetChildren(), text);
    }
}
} // namespace

YString YControl::GatherHelpText() const {
    YString text = m_helpText;
    GatherChildrenHelp(m_children, text);
    return text;
}

void YControl::SetStyleVariant(int32_t variant) {
    if (styleVariant == variant) return;
    styleVariant = variant;
    Invalidate();
}

void YControl::ExecuteOnChange() {
    // The caller (an input handler, a menu, a dialog) goes on whatever a handler throws: the
    // framework's own errors end the notification quietly, anything else is reported.
    RunGuarded(YString("ExecuteOnChange"), [this] { m_notifyEvents[kOnChange].Fire(*this); });
}

// --- Virtual operations with plain behaviour ---

void YControl::GetContentSize(int32_t& width, int32_t& height) { width = height = 0; }

int32_t YControl::ComputePlasticSize(bool /*byHeight*/, int32_t /*size*/) {
    throw YException(YString("Service \"compute plastic control size\" is not implemented."),
                     YErrorCode::ServiceNotProvided);
}

uint8_t YControl::GetPaintState() const {
    uint8_t state = 0;
    if (IsEnabledInTree()) state |= kPaintEnabled;
    if (HasFocus()) state |= kPaintFocused;
    if (GetHoveredControl() == this) state |= kPaintHighlighted;
    if (m_window && m_window->m_pressed == this) state |= kPaintClicked;
    return state;
}

bool YControl::PaintElement(YDrawer& drawer, uint8_t state) {
    return GetStyle().PaintElement(*this, drawer, state);
}

void YControl::PaintContent(YDrawer& /*drawer*/) {}

void YControl::Invalidate() { InvalidateRect(GetClientRect()); }

int32_t YControl::GetHitArea(YPoint point) {
    if (linkCursor) return kHitLink;
    if (IsTopLevel()) {
        if (!resizableX && !resizableY) return kHitNone;
        constexpr int32_t kBorder = 4;
        const bool nearX = resizableX && (point.x < kBorder || point.x >= m_size.width - kBorder);
        const bool nearY = resizableY && (point.y < kBorder || point.y >= m_size.height - kBorder);
        if (nearX && nearY) return kHitCorner;
        if (nearX) return kHitLeftRight;
        if (nearY) return kHitTopBottom;
        return kHitNone;
    }
    if (!m_parent || m_parent->m_isRoot) return kHitNone;
    const YPoint offset = GetOffsetInParent();
    const int32_t area = m_parent->GetHitArea({point.x + offset.x, point.y + offset.y});
    return area < 0 ? kHitNone : area; // -1 is no opinion
}

bool YControl::AcceptFiles(const YStringArray& paths) {
    return m_parent && !m_parent->m_isRoot ? m_parent->AcceptFiles(paths) : false;
}

bool YControl::OnDragOver(YControl* source, const YString& text, YPoint point) {
    if (!m_parent || m_parent->m_isRoot) return false;
    const YPoint offset = GetOffsetInParent();
    return m_parent->OnDragOver(source, text, {point.x + offset.x, point.y + offset.y});
}

bool YControl::OnDrop(YControl* source, const YString& text, YPoint point) {
    if (!m_parent || m_parent->m_isRoot) return false;
    const YPoint offset = GetOffsetInParent();
    return m_parent->OnDrop(source, text, {point.x + offset.x, point.y + offset.y});
}

// --- Windows ---

namespace {
// The native window that was asked to repaint the dirty rectangle is gone or hidden, or a window
// is shown that was not asked: the next rectangle marked goes on to it again.
void ForgetForwardedDirt(bool& forwarded) {
    YLockGuard lock(&GetGlobalPaintLock());
    forwarded = false;
}

// Frees a back buffer made ahead that the native window did not take, however the creation ends.
struct BufferAheadScope {
    YWin32WindowSystem& backEnd;
    ~BufferAheadScope() { backEnd.DropBufferAhead(); }
};
} // namespace

void YControl::CreateWindow(const YString& title, YSize size, bool taskbar) {
    if (!IsTopLevel()) throw YException(YString("Only a top-level control can have a window."));
    YWin32WindowSystem* backEnd = WindowBackEnd();
    if (!backEnd) throw YException(YString("The window system is not running."));
    if (m_hasNativeWindow) return;
    if (m_captionType == 0) m_captionType = 3;
    m_caption = title;
    // A size of 0 x 0 leaves the size to the layouts.
    if (size.width > 0 && size.height > 0) m_size = size;
    // The back buffer is made as soon as the layout has measured the window, so that its pages are
    // backed before the first paint; the native window then takes it.
    const BufferAheadScope ahead{*backEnd};
    LayoutWindow([this, backEnd](YSize measured) {
        backEnd->PrepareBufferAhead(this, {measured.width, measured.height});
    });
    backEnd->CreateNativeWindow(this, title, taskbar, {m_screenPosition.x, m_screenPosition.y},
                                {m_size.width, m_size.height}, false);
    m_hasNativeWindow = true;
    ForgetForwardedDirt(m_dirtyForwarded);
    // Controls paint straight into the window's drawer, the GPU's frame or the software back buffer,
    // each clipped to its part; a buffer per control would cost a copy and a blend per paint.
    m_painter = std::make_unique<YDirectWindowPainter>(!backEnd->DrawsWithGPU(this));
    GetWindows()->AddWindow(this);
    if (m_owner && m_owner->m_hasNativeWindow) backEnd->SetOwnerWindow(this, m_owner, false);
}

void YControl::DestroySystemWindow() {
    if (!m_hasNativeWindow) return;
    m_hasNativeWindow = false;
    m_shown = false;
    ForgetForwardedDirt(m_dirtyForwarded);
    if (YWin32WindowSystem* backEnd = WindowBackEnd()) backEnd->DestroyNativeWindow(this);
    if (GetWindows()) GetWindows()->RemoveWindow(this);
}

void YControl::ShowWindow() {
    LoadStateOnFirstShow();
    m_visible = true;
    m_shown = true;
    // What was marked while hidden never reached the native window.
    ForgetForwardedDirt(m_dirtyForwarded);
    if (!m_laidOut) LayoutWindow();
    if (m_hasNativeWindow)
        if (YWin32WindowSystem* backEnd = WindowBackEnd()) {
            backEnd->ShowNativeWindow(this);
            if (m_maximizeOnShow) backEnd->MaximizeWindow(this);
            m_maximizeOnShow = false;
        }
    SetFullRepaint();
    Invalidate();
}

void YControl::HideWindow() {
    AutoSaveWindowState();
    for (YControl* owned : std::vector<YControl*>(m_ownedWindows))
        if (owned->m_shown) owned->HideWindow();
    if (m_hasNativeWindow)
        if (YWin32WindowSystem* backEnd = WindowBackEnd()) backEnd->HideNativeWindow(this);
    m_shown = false;
    m_visible = false;
    ForgetForwardedDirt(m_dirtyForwarded);
}

namespace {
std::vector<YControl*>& ModalStack() {
    static std::vector<YControl*> stack;
    return stack;
}
} // namespace

YControl* CurrentModalWindow() { return ModalStack().empty() ? nullptr : ModalStack().back(); }

int32_t YControl::ExecuteModal() {
    if (!IsTopLevel()) return kModalCancel;
    YWin32WindowSystem* backEnd = WindowBackEnd();
    if (!backEnd) return kModalCancel;
    // Read before the system window exists, so that it opens where and as large as it was kept.
    LoadStateOnFirstShow();
    try {
        CreateWindow(m_caption, m_size);
    } catch (const YException&) {
        return kModalCancel;
    }
    const std::weak_ptr<char> alive = m_alive;
    m_modalResult = 0;
    m_open = true;
    m_modalRunning = true;
    ModalStack().push_back(this);
    ShowWindow();
    ActivateWindow();
    if (alive.expired()) {
        // Destroyed by a handler before the loop started: the run ends cancelled.
        EraseValue(ModalStack(), this);
        return kModalCancel;
    }
    int32_t result = backEnd->RunMessageLoop(this);
    EraseValue(ModalStack(), this);
    // The window may have been destroyed by a handler during the run.
    if (alive.expired()) return result;
    m_modalRunning = false;
    result = m_modalResult;
    HideWindow();
    m_open = false;
    return result;
}

void YControl::FlushMessagesOfThisWindow() {
    YControl* window = m_window ? m_window : this;
    YWin32WindowSystem* backEnd = WindowBackEnd();
    if (!backEnd || !window->m_hasNativeWindow) return;
    // The window stands as the innermost modal one only while the pump runs, whatever a handler
    // throws.
    struct ModalScope {
        explicit ModalScope(YControl* w) : window(w) { ModalStack().push_back(w); }
        ~ModalScope() {
            auto& stack = ModalStack();
            const auto at = std::find(stack.rbegin(), stack.rend(), window);
            if (at != stack.rend()) stack.erase(std::next(at).base());
        }
        YControl* window;
    } scope(window);
    backEnd->ProcessMessages();
}

void YControl::ShowModeless() {
    m_modalResult = 0;
    m_open = true;
    LoadStateOnFirstShow();
    if (IsTopLevel() && WindowBackEnd() && !m_hasNativeWindow) CreateWindow(m_caption, m_size);
    ShowWindow();
}

void YControl::EndModal(int32_t result) {
    YControl* window = m_window ? m_window : this;
    if (window != this) return window->EndModal(result);
    if (m_modalRunning) {
        if (YWin32WindowSystem* backEnd = WindowBackEnd()) backEnd->WakeMessageLoop(this, result);
        return;
    }
    if (m_modalResult == 0) m_modalResult = result;
    CloseWindow();
}

void YControl::RequestClose() {
    for (YControl* owned : std::vector<YControl*>(m_ownedWindows)) owned->RequestClose();
    if (m_modalRunning)
        EndModal(kModalCancel);
    else
        CloseWindow();
}

void YControl::Close() {
    if (m_window) m_window->RequestClose();
}

void YControl::CloseWindow() {
    for (YControl* owned : std::vector<YControl*>(m_ownedWindows)) owned->CloseWindow();
    // A window that is neither shown nor open is closed already (or never was): its owner is not
    // activated and its close handlers do not run a second time.
    if (!m_shown && !m_open) return;
    const std::weak_ptr<char> alive = m_alive;
    if (m_shown) HideWindow();
    m_open = false;
    if (m_owner) m_owner->ActivateWindow();
    NotifyClosed();
    (void)alive;
    // The close handlers may have destroyed this window: only the window system is asked here.
    if (YWindows* windows = GetWindows(); windows && windows->quitWhenNoWindowVisible && !windows->IsAnyWindowVisible())
        if (YWin32WindowSystem* backEnd = windows->GetBackEnd()) backEnd->PostQuit();
}

void YControl::NotifyClosed() { m_notifyEvents[kOnClose].Fire(*this); }

void YControl::ActivateWindow() {
    if (!IsTopLevel()) return;
    if (m_owner) {
        YControlMessage message;
        message.type = YControlMessage::kFocus;
        message.control = m_owner;
        message.focus = 0;
        message.otherWindow = this;
        m_owner->m_active = false;
        const std::weak_ptr<char> alive = m_alive;
        SendMessage(m_owner, message, false);
        if (alive.expired()) return; // the owner's handler destroyed this window
    }
    m_active = true;
    if (m_hasNativeWindow)
        if (YWin32WindowSystem* backEnd = WindowBackEnd()) backEnd->ActivateNativeWindow(this);
}

void YControl::OnWindowResized(int32_t width, int32_t height) {
    const YSize minimal = GetMinimalSize();
    if (width < 1 || height < 1) {
        width = minimal.width;
        height = minimal.height;
    }
    if (width == m_size.width && height == m_size.height) return;
    m_size = {std::max(width, minimal.width), std::max(height, minimal.height)};
    LayoutChildren();
    SetFullRepaint();
    Invalidate();
}

YWindowControlState YControl::GetWindowControlState() const {
    YWindowControlState state;
    state.active = m_active;
    state.open = m_open;
    state.horizontallySizeable = resizableX;
    state.verticallySizeable = resizableY;
    state.acceptsFiles = acceptsDroppedFiles;
    state.minWidth = minWindowSize.width;
    state.minHeight = minWindowSize.height;
    state.maxWidth = maxWindowSize.width;
    state.maxHeight = maxWindowSize.height;
    state.modalResult = m_modalResult;
    return state;
}

// --- Style ---

YStyleBase& YControl::GetWindowStyle() const {
    const YControl* window = m_window ? m_window : this;
    if (window->m_style) return *window->m_style;
    return m_style ? *m_style : GetDefaultStyle();
}

YStyleBase& YControl::GetStyle() const {
    YControl* window = const_cast<YControl*>(m_window ? m_window : this);
    // During a pass, a control that takes the window's style gets the one the pass looked up.
    if (window->m_style || !m_style)
        if (YStyleBase* style = YStylePass::HeldStyleOf(*window)) return *style;
    return *GetWindowStyle().GetScaledStyle(*window);
}

void YControl::SetStyle(YStyleBase* style) {
    m_style = style;
    YStylePass::Invalidate();
}

int32_t YControl::GetBorderX() const {
    int32_t x = 0, y = 0;
    GetStyle().GetDefLayoutBorderOf(const_cast<YControl&>(*this), x, y);
    return std::max(layoutBorderX, x);
}

int32_t YControl::GetBorderY() const {
    int32_t x = 0, y = 0;
    GetStyle().GetDefLayoutBorderOf(const_cast<YControl&>(*this), x, y);
    return std::max(layoutBorderY, y);
}
