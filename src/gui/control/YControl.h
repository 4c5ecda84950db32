#pragma once

#include "core/text/YString.h"
#include "core/values/YRect.h"
#include "gui/control/Forward.h"
#include "presets/target/YPresetTarget.h"
#include "gui/drawing/text/YText.h"
#include "gui/window/YControlMessage.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class YDrawer;
class YXMLItem;
class YStringArray;
class YWindowPainter;
struct YKeptBackground;
struct YWindowControlState;
struct YPaintBands;
// The window layer's tagged table; held by pointer so that this header does not fix which
// definition a file sees.
template <int32_t Count> class YTaggedEntryTable;

// An event that controls raise: handlers run in the order they were added, with the sender.
class YControlCallbacks {
public:
    using Handler = std::function<void(YControl& sender)>;
    void Add(Handler handler) { m_handlers.push_back(std::move(handler)); }
    void Clear() { m_handlers.clear(); }
    bool IsEmpty() const { return m_handlers.empty(); }
    void Fire(YControl& sender) const;
    // As Fire, each handler on its own: a YException ends that handler quietly, any other
    // exception is reported with the context, and the next handler runs.
    void FireGuarded(YControl& sender, const YString& context) const;

private:
    std::vector<Handler> m_handlers;
};

// A key press offered to a control's key event: key code, modifier bits of the input state,
// message data; a handler that takes the key answers true. Named apart from the system's YKeyEvent:
// two classes of one name in one program share their inline members, and the linker kept one
// destructor for both.
class YControlKeyEvent {
public:
    using Handler = std::function<bool(YControl& sender, int32_t key, uint8_t modifiers)>;
    void Add(Handler handler) { m_handlers.push_back(std::move(handler)); }
    bool Fire(YControl& sender, int32_t key, uint8_t modifiers) const;

private:
    std::vector<Handler> m_handlers;
};

// The control base: a node of the control tree. A control owns its children and its layouts; a
// control whose parent is the root (or that is made as a window) is a top-level window control
// and may own a native window of the window system.
class YControl : public YPresetTarget {
public:
    // Style element codes ("controltype").
    enum ControlType : int32_t {
        kEmpty = 0,
        kNoBackground = 1,
        kWindow = 2,
        kPanel = 3,
        kControl = 4,
        kDisplay = 5,
        kEditor = 6,
        kStatic = 7,
        kButton = 8,
        kCaptionButton = 9,
        kCheckBox = 10,
        kTracker = 11,
        kVTracker = 12,
        kRotator = 13,
        kKnob = 14,
        kHScrollBar = 15,
        kVScrollBar = 16,
        kEdit = 17,
        kSwitcher = 18,
        kValue = 19,
        kSelector = 20,
        kProgressBar = 21,
        kTabSet = 22,
        kMenu = 23,
        kMenuBar = 24,
    };
    // Modal values.
    enum ModalValue : int32_t { kModalNone = 0, kModalOk = 1, kModalCancel = 2, kModalYes = 3, kModalNo = 4 };
    // Click events: the click (left button released over the control), then right and middle
    // clicks and the three double clicks.
    enum ClickEvent : int32_t {
        kClick = 0,
        kRightClick = 1,
        kMiddleClick = 2,
        kDoubleClick = 3,
        kRightDoubleClick = 4,
        kMiddleDoubleClick = 5,
        kClickEventCount = 8,
    };
    // Notification events.
    enum NotifyEvent : int32_t { kOnChange = 0, kOnStateChange = 1, kOnClose = 2, kOnDestroy = 3 };
    // Bits of the paint state.
    static constexpr uint8_t kPaintEnabled = 0x01;
    static constexpr uint8_t kPaintFocused = 0x02;
    static constexpr uint8_t kPaintHighlighted = 0x04;
    static constexpr uint8_t kPaintClicked = 0x08;
    // Control-level focus messages (the window-level activation is YControlMessage::kFocus).
    static constexpr int32_t kMessageFocusGained = 16;
    static constexpr int32_t kMessageFocusLost = 17;
    // Hit areas (cursor kinds).
    static constexpr int32_t kHitNone = 0;
    static constexpr int32_t kHitLink = 4;
    static constexpr int32_t kHitCorner = 10;
    static constexpr int32_t kHitTopBottom = 11;
    static constexpr int32_t kHitLeftRight = 12;
    static constexpr int32_t kUnlimited = 2147483647;

    // The root of the control tree: top-level windows are its children. It has no window.
    static YControl& GetRoot();

    // Appended as the parent's last child; a child of the root is a top-level window control.
    YControl(YControl* parent, const YString& name);
    // A top-level window control owned by the owner window (or none).
    struct WindowTag {};
    YControl(WindowTag, YControl* owner, const YString& name);
    virtual ~YControl();
    YControl(const YControl&) = delete;
    YControl& operator=(const YControl&) = delete;

    // --- Tree ---
    YControl* GetParent() const { return m_parent; }
    YControl* GetWindow() const { return m_window; }
    bool IsTopLevel() const { return m_window == this; }
    bool IsRoot() const { return m_isRoot; }
    const std::vector<YControl*>& GetChildren() const { return m_children; }
    const YString& GetName() const { return m_name; }
    void SetName(const YString& name) { m_name = name; }
    // The first descendant (depth first) of the name, or null.
    YControl* FindChild(const YString& name) const;
    // The names of the control and its named ancestors, each cut to its first maxLength
    // characters, joined with "_", the top-level window's first.
    YString GetIdentifierPath(int32_t maxLength = 56) const;
    // Liveness token: expires when the control is destroyed.
    std::weak_ptr<char> GetAliveToken() const { return m_alive; }

    // --- Flags and settings ---
    bool IsVisible() const { return m_visible; }
    bool IsEnabled() const { return m_enabled; }
    bool IsShownInTree() const;
    bool IsEnabledInTree() const;
    void Enable(bool enabled);
    bool Show(bool visible);
    bool HasFocus() const;
    int32_t GetControlType() const { return m_controlType; }
    // The element code of the nearest ancestor that draws a background; 2 when there is none.
    int32_t GetBackgroundKind() const {
        for (const YControl* c = m_parent; c && !c->m_isRoot; c = c->m_parent)
            switch (c->m_controlType) {
            case 2: case 3: case 4: case 5: case 6: case 17: case 23: return c->m_controlType;
            default: break;
            }
        return 2;
    }
    void SetControlType(int32_t type) { m_controlType = type; }
    int32_t GetFontIndex() const { return m_fontIndex; }
    void SetFontIndex(int32_t index) { m_fontIndex = index; }
    // Tab and a click give the control the keyboard focus; passive controls (texts, panels,
    // containers, bars) clear it in their constructors.
    bool tabStop = true;
    bool overlayControl = false;
    bool useParentHelp = false;
    bool enabledSubControls = true;
    bool closeOnEscape = true;
    bool acceptsDroppedFiles = false;
    bool keyboardEntry = false;
    bool linkCursor = false;
    bool hitTestsToParent = false;
    bool resizableX = false;
    bool resizableY = false;
    // A top-level window that can be resized draws a grip in its lower right corner.
    bool sizeGrip = false;
    // The caption panel marks itself: the style leaves its inversion alone.
    bool captionPanelMark = false;
    bool plastic = false;
    // A plastic control whose height follows its text at the width the layout gives it: its minimal
    // height is measured at that width, so the window grows until the whole text fits.
    bool plasticAdaptSize = false;
    // The control's content (a caption, a picture) decides its minimal size; cleared, only the
    // minimal client size does.
    bool autoDetectMinimalSize = true;
    // Help: a help-transparent container adds the help texts of its visible children to the help
    // shown for it and for its parent; a child that clears includeInParentHelp is left out of what
    // its parents gather (rows that repeat one button keep only the first).
    bool helpTransparent = false;
    bool includeInParentHelp = true;
    bool collapsable = false;
    bool enableSaveState = false;
    // The control's state includes its named children's states; a window that keeps only its own
    // place and size, or saves its children itself, clears it.
    bool saveSubControlState = true;
    // Cleared while a control loads its children's state in an order of its own: the child is
    // then passed over by the window's state loading.
    bool loadsStateWithWindow = true;
    // The documentation generator gives the control a section of its own (else only asks its
    // documentation hook), and documents its caption buttons and children.
    bool documented = true;
    bool documentChildren = true;
    // The application's main window: its documentation is titled with the product's name and its
    // page carries the embedding program's main-window header and footer.
    bool mainWindow = false;
    // A window's state keeps its size too unless it clears this.
    bool saveWindowSize = true;
    // A top-level window with it keeps its state file up to date whenever it is hidden; with
    // autoSaveAcceptedOnly only after a run that ended with no result or with Ok. Windows that
    // keep nothing (message boxes, progress, help) clear it.
    bool autoSaveState = true;
    bool autoSaveAcceptedOnly = false;
    bool moveToScreenCenter = false;
    // A window's state keeps its place on screen; a window placed by code each time it opens (a
    // pop-up at the pointer, a menu) clears it, so that no stored place moves it.
    bool saveWindowPos = true;
    // Style fonts asked for the control are upper-cased when the style's upper-case option is on.
    bool enableUpperCase = true;
    // The same permission for the caption in the control's caption bar, which the style paints
    // and measures under this flag in place of the one above.
    bool upperCaseCaption = true;
    // The control's own colour (0xAARRGGBB); alpha 0 leaves the style's colours as they are.
    uint32_t colorize = 0;
    // The colour the style tints the control with: its own colour, with alpha 0 while the user has
    // switched colourising off for its kind ("Colorize" for the types after the editor,
    // "ColorizePanels" for the others).
    uint32_t GetColor() const;
    // Content drawn inverted: set from the element the style painted (or the parent's), and the
    // control's own inversion while an item is pressed or selected; the style answers their XOR.
    bool invertedContent = false;
    bool forcedInversion = false;
    // The look the style paints the control's element in (the menus' large buttons take 4).
    int32_t styleVariant = 0;
    void SetStyleVariant(int32_t variant);
    uint8_t captionButtons = 31;

    // --- Geometry (control coordinates: (0, 0) is the control's top-left) ---
    YPoint GetPosition() const { return m_position; }
    YSize GetSize() const { return m_size; }
    void SetPosition(YPoint position) { m_position = position; }
    void SetSize(YSize size) { m_size = size; }
    // Overrides the height the minimal-size pass computed (a collapsing window drops it).
    void SetMinimalHeight(int32_t height) { m_minimalSize.height = height; }
    void SetRect(const YRect& rect);
    YRect GetClientRect() const { return {0, 0, m_size.width - 1, m_size.height - 1}; }
    // What the frame leaves of the control for its content (control coordinates): the style puts
    // the origin below a caption band, so content never runs under the caption bar.
    YPoint GetContentAreaOrigin() const;
    YRect GetContentArea() const;
    // The content area less the strips the control's own layouts took at the last layout pass: where
    // content painted beside laid-out children goes (rows of a list with buttons in its border).
    YRect GetLayoutFreeArea() const;
    // The offset in the parent: overlay controls stand at their position; others are shifted by
    // the parent's content origin.
    YPoint GetOffsetInParent() const;
    YPoint GetPositionInWindow() const;
    YRect GetRectInWindow() const;
    bool HitTest(YPoint point) const;
    YPoint WindowToControl(YWindowPoint point) const;

    // Layout settings.
    YSize minClientSize{8, 8};
    int32_t maxClientWidth = kUnlimited;
    int32_t layoutRatioX = 100;
    int32_t layoutRatioY = 100;
    int32_t layoutPlacement = 0; // bits: 1 left, 2 right, 4 top, 8 bottom; none = centred
    int32_t layoutBorderX = 0;
    int32_t layoutBorderY = 0;
    int32_t hSpan = 1;
    int32_t vSpan = 1;
    YSize minWindowSize{0, 0};
    YSize maxWindowSize{kUnlimited, kUnlimited};

    // --- Caption and help ---
    const YString& GetCaption() const { return m_caption; }
    void SetCaption(const YString& caption, int32_t captionType = -1);
    int32_t GetCaptionType() const { return m_captionType; }
    void SetCaptionType(int32_t type);
    // The caption the style draws: the caption text set by SetCaption, or a shared text (icon,
    // picture, markup) of its own; setting one repaints the control.
    void GetCaptionText(YSharedText& out) const { out = m_captionText; }
    void SetCaptionText(const YSharedText& text);
    const YString& GetHelpText() const { return m_helpText; }
    void SetHelpText(const YString& text);
    // The text F1 shows: the help of the control, or of the nearest ancestor when it has none or
    // uses its parent's, followed by what that control gathers from its help-transparent children.
    YString GetContextHelpText() const;
    // The help text of the control or of the nearest ancestor with one, nothing gathered: a control
    // offers "Help" in its context menu only when this is not empty, so a right click inside a
    // gathering container keeps its own meaning.
    YString GetNearestHelpText() const;
    // The control's own help, then the help texts of its visible children that take part, and of
    // their children through the help-transparent ones: one line each.
    YString GatherHelpText() const;

    // --- Events ---
    YControlCallbacks& GetClickEvent(int32_t index) { return m_clickEvents[index]; }
    YControlCallbacks& GetNotifyEvent(int32_t index) { return m_notifyEvents[index]; }
    YControlKeyEvent& GetKeyEvent() { return m_keyEvent; }
    // The change notification at once; a handler's exception never reaches the caller.
    void ExecuteOnChange();

    // --- Virtual operations ---
    // Reads the common attributes and creates the children of the sub-items in order.
    virtual void LoadDescription(const YXMLItem& item);
    virtual void GetContentSize(int32_t& width, int32_t& height);
    // The other dimension of a plastic control: the width for a height (byHeight) or the height for
    // a width. Controls without a text to measure do not provide it.
    virtual int32_t ComputePlasticSize(bool byHeight, int32_t size);
    virtual uint8_t GetPaintState() const;
    virtual bool PaintElement(YDrawer& drawer, uint8_t state);
    virtual void PaintContent(YDrawer& drawer);
    // For a control that asked for it (AskForPaintNotices): its window's paint pass is to paint it,
    // before the pass paints anything. `drawer` is set up as for its paint, clipped to what the pass
    // means to paint of it; the paint itself may yet differ. Nothing by default.
    virtual void OnPaintComing(YDrawer& /*drawer*/) {}
    // The pass told of by OnPaintComing is over, painted or not. Nothing by default.
    virtual void OnPaintPassEnded() {}
    virtual void Invalidate();
    virtual void Actualise() { Invalidate(); }
    virtual bool HasBuiltInHelp() const { return false; }
    virtual int32_t OnWindowMessageHook(YControlMessage& message);
    virtual int32_t OnMessage(YControlMessage& message);
    virtual bool CanClose() { return true; }
    virtual int32_t GetHitArea(YPoint point);
    // Whether the mouse at the point (in the control's coordinates) is the control's own: a passive
    // control leaves it to what lies under it, except where it has active parts of its own.
    virtual bool TakesMouseAt(YPoint /*point*/) { return !hitTestsToParent; }
    virtual void Close();
    virtual int32_t ExecuteModal();
    virtual void ShowModeless();
    virtual bool AcceptFiles(const YStringArray& paths);
    virtual bool OnDragOver(YControl* source, const YString& text, YPoint point);
    virtual bool OnDrop(YControl* source, const YString& text, YPoint point);
    virtual void OnDragFinished(bool /*dropped*/) {}
    // Window state: the window's position and size (sizes in the style's design units), the named
    // children that keep their state as sub-items. Saving answers whether it wrote anything.
    virtual bool SaveWindowState(YXMLItem& item);
    virtual void LoadWindowState(const YXMLItem& item);
    virtual void ResetState();
    YString GetWindowStatePath() const;
    // False (defaults kept) when the file is missing or damaged.
    bool LoadWindowStateFile();
    void SaveWindowStateFile();

    // --- Routing (static: the window system's entry points) ---
    static int32_t DispatchMessage(YControl* window, YControlMessage& message);
    static int32_t SendMessage(YControl* control, YControlMessage& message, bool bubble);
    static YControl* FindDeepestChildAt(YControl* control, YPoint point, bool enabledOnly);
    void SetFocus();
    YControl* GetFocusedControl() const { return m_window ? m_window->m_focused : nullptr; }
    YControl* GetHoveredControl() const { return m_window ? m_window->m_hovered : nullptr; }
    YControl* GetCaptureControl() const { return m_window ? m_window->m_capture : nullptr; }
    void SetCapture(bool capture);
    static void OnCaptureLost(YControl* window);
    static void OnMouseLeave(YControl* window);
    void AddMessageHook(YControl* control) { m_messageHooks.push_back(control); }
    static YControl* FindKeyboardEntryControl(YControl* control);

    // --- Painting ---
    // Marks the part of the control (its coordinates) for painting. What the control marks of the
    // part it is painting at that moment is dropped: that paint shows it already.
    void InvalidateRect(const YRect& rect);
    // Paints the element and, when the element lets it, the content, clipped to the part (control
    // coordinates): the paint dispatch and the window painters paint each control through here.
    void PaintParts(YDrawer& drawer, uint8_t state, const YRect& clip);
    bool HasPendingRepaint() const { return m_window && !m_window->m_dirty.IsEmpty(); }
    const YRect& GetDirtyRect() const { return m_dirty; }
    void SetFullRepaint() { m_fullRepaint = true; }
    // Paints the window's dirty part (every visible control in full after SetFullRepaint) into
    // the drawer of the window's client area.
    static void PerformPaintDispatch(YControl* window, YDrawer& drawer);
    void PaintNow();

    // --- Windows ---
    void CreateWindow(const YString& title, YSize size, bool taskbar = true);
    void DestroySystemWindow();
    bool HasSystemWindow() const { return m_hasNativeWindow; }
    void ShowWindow();
    void HideWindow();
    YControl* GetOwner() const { return m_owner; }
    void EndModal(int32_t result);
    void RequestClose();
    void CloseWindow();
    bool IsRunningModal() const { return m_modalRunning; }
    int32_t GetModalResult() const { return m_modalResult; }
    bool IsOpen() const { return m_open; }
    void ActivateWindow();
    bool IsActive() const { return m_active; }
    void OnWindowResized(int32_t width, int32_t height);
    YControl* GetClientControl() const { return m_clientControl; }
    void SetClientControl(YControl* control) { m_clientControl = control; }
    // The modal value of a button-like control: not 0 ends its window's run after its click.
    int32_t modalValue = 0;
    // A control that clicks by itself (buttons, check boxes): the release over it neither fires its
    // click event nor ends the run with the modal value here.
    bool ownClickHandling = false;

    // --- Caption buttons, dialog rows, pop-ups, window commands, cursors, style re-application ---
    // Takes the record: appended to the caption buttons, this control its owner, and the control's
    // colour given to it unless it has its own.
    void AddCaptionButton(YCaptionButton* button);
    const std::vector<std::shared_ptr<YCaptionButton>>& GetCaptionButtonList() const { return m_captionButtonList; }
    enum CaptionAction : int32_t {
        kCaptionHelp = 0,
        kCaptionCollapse = 1,
        kCaptionMinimize = 2,
        kCaptionMaximize = 3,
        kCaptionClose = 4,
    };
    // What the standard caption buttons do, with this control as the target.
    void OnCaptionAction(int32_t action);
    void OnHelpButton();
    // The click handler of a caption-bar button made for a caption-button record.
    static void OnCaptionButtonClick(YControl& button);
    // The right-button release on a caption bar: caption tools with Ctrl and Shift held.
    void OnCaptionRightClick();
    bool minimizeAllowed = true;
    bool CanMinimize() const;
    bool IsWindowMaximized() const;
    void MaximizeWindow();
    void RestoreWindow();
    // The mouse-button and modifier bits from the back end; 0 without a system window.
    uint8_t GetInputState() const;
    // A bottom row, first in the layout list, with a "Close" button (modal value 1); answers it.
    YControl* AddCloseButton(const YSharedText& caption);
    // A bottom row, first in the layout list, with "Ok" (1) and "Cancel" (2); answers "Cancel" and
    // gives "Ok" through firstButton. Flags 1 makes "Cancel" the default button.
    YControl* AddDialogButtons(int32_t flags, YControl** firstButton, const YSharedText& firstCaption,
                               const YSharedText& secondCaption);
    // A label "<name>Label" linked to the control, then the control, into the current layout (a new
    // two-column grid when there is none); answers the label.
    YControl* AddLabelToLayout(const YSharedText& caption, YControl* control);
    YControl* GetLinkedLabel() const { return m_linkedLabelAlive.expired() ? nullptr : m_linkedLabel; }
    YControl* GetDefaultButton() const { return m_defaultButtonAlive.expired() ? nullptr : m_defaultButton; }
    // The default button hears, through its window's message hooks, what no control of the window
    // took (a push button clicks on Enter); null gives the window none.
    void SetDefaultButton(YControl* button);
    void MoveLayoutToFront(YLayout* layout);
    // Pop-ups: placed at the mouse (option 1: below the owner control), kept inside the work area.
    void PopupAtMouse(YControl* owner, int32_t option);
    // Laid out, shown at the pointer and run modally: the modal value.
    int32_t PopupAtCursor();
    // Ends the window's open pop-up, if any.
    void ClosePopup();
    YControl* GetOpenPopup() const { return m_openPopupAlive.expired() ? nullptr : m_openPopup; }
    // Moves the window to a screen position, kept inside the work area there.
    void MoveWindowOnScreen(YPoint position);
    // The work area of the window's monitor in the window's own units.
    void GetWorkAreaSize(int32_t& width, int32_t& height) const;
    YPoint ClientToScreen(YPoint point) const;
    // The pointer in control coordinates, and on screen ((0, 0) without a system window).
    YPoint GetMousePosition() const;
    YPoint GetMouseScreenPosition() const;
    // Moves the pointer to a point of the control unless noMove is set, moves are switched off or
    // there is no system window; answers the point used (the fallback when it did not move).
    YPoint SetMousePosition(YPoint point, YPoint fallback, bool noMove);
    // Shows the cursor for the control under the pointer of the window: the forced cursor, a resize
    // border or the control's own.
    static void UpdateCursor(YControl* window);
    // Re-reads the style for the window's controls and lays the window out again.
    void ReapplyStyle();
    // Called for every control of the window when its style is re-applied, after the style let go
    // of what it kept for the control: transient looks (a held button) end here.
    virtual void OnStyleChanged() {}

private:
    friend class YControlReparent;
    void MoveToParent(YControl* parent);
    std::vector<std::shared_ptr<YCaptionButton>> m_captionButtonList;
    YControl* m_linkedLabel = nullptr;
    std::weak_ptr<char> m_linkedLabelAlive;
    YControl* m_defaultButton = nullptr;
    std::weak_ptr<char> m_defaultButtonAlive;
    YControl* m_openPopup = nullptr;
    std::weak_ptr<char> m_openPopupAlive;

public:

    // --- Layout ---
    const std::vector<YLayout*>& GetLayouts() const { return m_layouts; }
    YLayout* GetCurrentLayout() const { return m_layouts.empty() ? nullptr : m_layouts.back(); }
    YLayout* GetHoldingLayout() const { return m_holdingLayout; }
    void DeleteLayouts();
    // The minimal size of the control (its layouts, content and settings), cached per pass.
    YSize GetMinimalSize();
    // Forgets the cached minimal sizes of the control and its children, without a layout.
    void InvalidateMinimalSizes();
    // Places the control inside a rectangle of its parent's content area, less the borders.
    void PlaceInRectangle(const YRect& rect);
    // Lays out the children in the control's client area (recursively).
    void LayoutChildren();
    // A top-level window: recomputes minimal sizes and lays out at the window's size; `measured`,
    // when given, hears the size each time it is measured, before the children are placed at it.
    void LayoutWindow(const std::function<void(YSize size)>& measured = nullptr);
    void Relayout();
    // Whether the control's window has had its first layout.
    bool IsLaidOut() const { return (m_window ? m_window : this)->m_laidOut; }
    // Once the window has been laid out: the control and its visible descendants are prepared for
    // the style again, their minimal sizes dropped, and the window laid out for them.
    void MarkForLayout();
    // Measures the window's minimal sizes again, with its laid-out flag held clear meanwhile; with
    // grow the window is made at least as large as the new minimum.
    void RecomputeMinimalSize(bool grow);
    // Dispatches what waits for the window system while a long operation holds the GUI thread, with
    // this window as the modal one: the other windows take no input meanwhile.
    void FlushMessagesOfThisWindow();
    // Holds the window's layout while many of its controls are shown or hidden: the relayouts they
    // ask for wait, and one runs when the last hold is released.
    void HoldLayout();
    void ReleaseLayout();
    // The style that paints and measures the control: its window's style, scaled for the window.
    YStyleBase& GetStyle() const;
    // The window's style object itself (its own, or the default style).
    YStyleBase& GetWindowStyle() const;
    void SetStyle(YStyleBase* style);
    int32_t GetBorderX() const;
    int32_t GetBorderY() const;

    // --- Tagged attachments and the user value ---
    // Made on its first use: most controls never hold an entry.
    YTaggedEntryTable<16>& GetTaggedEntries();
    // The table once made, else null: a look-up that finds nothing need not make one.
    YTaggedEntryTable<16>* FindTaggedEntries() const { return m_tagged.get(); }
    int64_t userValue = 0;

    // --- Back-end state ---
    YWindowControlState GetWindowControlState() const;
    void SetModalResultFromBackEnd(int32_t result) { m_modalResult = result; }
    YPoint GetScreenPosition() const { return m_screenPosition; }
    void SetScreenPosition(YPoint position) { m_screenPosition = position; }

    // --- Data side: drag and drop, dropped files, collapsing, documentation, preset slots ---
    // Starts a drag of the text from this control; the window's capture is released.
    void StartDragDrop(const YString& text);
    // Offers the drag to the control under the point (window coordinates); true when it accepts.
    static bool DragOver(YControl* window, YPoint point);
    // Drops on the control under the point unless cancelled, tells the source, ends the drag;
    // true when the target took it.
    static bool FinishDragDrop(YControl* window, YPoint point, bool cancelled);
    static bool IsDragging();
    static YControl* GetDragSource();
    static const YString& GetDragText();
    // Mouse moves, the left release and Escape of a window while a drag runs; 0 when no drag.
    static int32_t RouteDragDrop(YControl* window, YControlMessage& message);
    // Files dropped on a window: refused while another window runs modally; otherwise the
    // absolute paths among the names go to the drop target under the pointer.
    static bool DropFiles(YControl* window, const YStringArray& paths);
    static constexpr int32_t kCursorDragAccepted = 14;
    static constexpr int32_t kCursorDragRefused = 15;

    // Collapsing: a collapsable control keeps only its caption bar, with its own setting or one
    // inherited from an ancestor, which it passes on to the controls that inherit it.
    struct CollapsedSetting {
        bool value = false;
        const YControl* source = nullptr;
        bool own = false;
    };
    void SetCollapsed(const CollapsedSetting& setting);
    bool IsCollapsed() const { return m_collapsed.value; }
    const CollapsedSetting& GetCollapsedSetting() const { return m_collapsed; }
    // The size while collapsed: at least as wide as the collapsed width, as high as the collapsed
    // height (the frame of the caption bar when none is set).
    YSize collapsedSize{0, 0};
    // The vertical stretch weight: none while collapsed.
    int32_t GetStretchRatioY() const { return m_collapsed.value ? 0 : layoutRatioY; }
    virtual void OnCollapsedChanged();
    virtual void OnParentStateChanged();
    void ResetForDocumentation();
    // Queues the change notification with the control as sender; ExecutePendingChanges (the window
    // system's tick calls it) runs the queued ones of controls still alive, oldest first.
    void PostChange();
    // Queues a call for the control on the same queue, after the notifications already waiting;
    // it runs only while the control lives.
    void PostCall(std::function<void(YControl&)> call);
    // Queues the handlers of one of the control's own events the same way, with the control as
    // sender; nothing is queued for an event without handlers.
    void PostEvent(YControlCallbacks& event);
    static int32_t ExecutePendingChanges();

    // Documentation: the hook of the documentation generator (nothing by default), and a window
    // documented as a sub-window of another: shown, handed to the generator, closed again.
    virtual void AddDocumentation(class YDocumentationContext& context);
    void DocumentAsSubWindow(class YDocumentationContext& context, const YString& title, int32_t placement);

    // The control as the target of a preset manager: its state travels in the preset's sub-item
    // "state", written after the name prompt (or quietly) and read back with a new layout.
    bool SavePreset(YXMLItem& preset, int32_t index, YControl* parentWindow, bool quiet,
                    const YString& name) override;
    bool LoadPreset(YXMLItem& preset, YControl* parentWindow) override;

private:
    CollapsedSetting m_collapsed;

public:
protected:
    // For the root.
    struct RootTag {};
    explicit YControl(RootTag);

private:
    friend class YLayout;
    friend class YControlServicesImpl;
    void Attach(YControl* parent);
    void ForgetInWindow(YControl* control);
    // The state file written as the window is hidden, when the window asks for it.
    void AutoSaveWindowState();
    // The state file read back once, as the window is first shown, by a window that keeps one;
    // a window that read its file already (or was shown before) is left as it is.
    void LoadStateOnFirstShow();
    // Each named child that loads with its window: its own sub-item, or a reset without one.
    void LoadChildrenState(const YXMLItem& item);
    static int32_t RouteMouse(YControl* window, YControlMessage& message);
    // The tab stop after (or before) the control in the window's tree order, wrapping around; null
    // when the window has none that can take the focus.
    static YControl* NextTabStop(YControl* window, YControl* from, bool backwards);
    static void PaintTree(YControl* control, YDrawer& drawer, const YRect& dirty, bool full);
    // Grows a window's system window to the size a later layout came to need.
    void FitSystemWindowToSize();
    // The height the control takes when its height does not stretch, at the width it was given.
    int32_t UnstretchedHeight(int32_t minimalHeight, int32_t width);
    // Has the style prepare the control before its minimal size is measured.
    void PrepareToMeasure();
    int32_t AdaptedPlasticHeight(int32_t minimalWidth);
    // Whether a visible adapting text of the subtree was given another width than it was measured at.
    bool AdaptedWidthChanged() const;
    void NotifyClosed();

    std::shared_ptr<char> m_alive = std::make_shared<char>(0);
    YString m_name;
    YControl* m_parent = nullptr;
    YControl* m_window = nullptr;
    YControl* m_owner = nullptr;
    std::vector<YControl*> m_ownedWindows;
    std::vector<YControl*> m_children;
    std::vector<YLayout*> m_layouts;
    YLayout* m_holdingLayout = nullptr;
    YControl* m_clientControl = nullptr;
    YStyleBase* m_style = nullptr;
    bool m_isRoot = false;
    bool m_visible = true;
    bool m_enabled = true;
    int32_t m_controlType = kEmpty;
    int32_t m_fontIndex = 0;
    YPoint m_position;
    YSize m_size;
    YPoint m_contentOrigin;
    // How far the own layouts reached in from each side of the content area (left, top, right,
    // bottom), kept as distances so a resize without a new layout pass keeps them meaningful.
    YRect m_layoutInsets{0, 0, 0, 0};
    YPoint m_screenPosition;
    YSize m_minimalSize;
    bool m_minimalValid = false;
    // On a window: no control of it has measured itself since the window dropped every minimal
    // size, so dropping them again has nothing to do.
    bool m_minimalsDropped = false;
    int32_t m_adaptedWidth = 0;
    YString m_caption;
    YSharedText m_captionText;
    int32_t m_captionType = 0;
    YString m_helpText;
    YControlCallbacks m_clickEvents[kClickEventCount];
    YControlCallbacks m_notifyEvents[4];
    YControlKeyEvent m_keyEvent;
    std::unique_ptr<YTaggedEntryTable<16>> m_tagged;

    // State of a top-level window control.
    YControl* m_focused = nullptr;
    YControl* m_hovered = nullptr;
    YControl* m_capture = nullptr;
    YControl* m_pressed = nullptr;
    std::vector<YControl*> m_messageHooks;
    // The controls that asked for paint notices (AskForPaintNotices).
    std::vector<YControl*> m_paintNotices;
    YRect m_dirty;
    bool m_fullRepaint = false;
    // Set by a control that asks to paint once per pass: the window paints in one band.
    bool m_paintsInOneBand = false;
    // Whether the native window has been asked to repaint all of m_dirty: every rectangle united
    // into it went on to the native window, shown at the time. A rectangle inside it then needs no
    // request of its own.
    bool m_dirtyForwarded = false;
    bool m_hasNativeWindow = false;
    bool m_shown = false;
    bool m_open = false;
    bool m_active = false;
    bool m_modalRunning = false;
    bool m_laidOut = false;
    bool m_stateLoaded = false;
    // Kept maximised: the window is maximised as it goes on screen.
    bool m_maximizeOnShow = false;
    int32_t m_layoutHolds = 0;
    bool m_relayoutHeld = false;
    // On a window: how many of its controls are being prepared for the measure of their minimal
    // size.
    int32_t m_preparingToMeasure = 0;
    int32_t m_modalResult = 0;

    // --- Window painters: the window's paint back end and each control's own dirty rectangle ---
public:
    // The painter of the control's window, or null (no native window yet).
    YWindowPainter* GetWindowPainter() const;
    // Puts the direct painter in place of the buffered one (windows that render whole frames).
    void UseDirectPainter();
    // The dirty rectangle in the control's own coordinates and its flag, kept by the painter.
    YRect& PaintDirtyRect() { return m_paintDirty; }
    bool& PaintDirtyFlag() { return m_paintDirtyFlag; }
    // The painter's pass that painted the control last (0: none), kept by the painter: written by
    // the walk without the window's paint lock, read under it by an invalidation.
    std::atomic<uint32_t>& PaintedPass() { return m_paintedPass; }
    // Where a control keeps a copy of what its window paints beneath it (null: it keeps none). A
    // control that nothing else paints over keeps one, so that the software painter repaints it
    // alone, over that copy, instead of painting its ancestors again each time it changes.
    virtual YKeptBackground* GetKeptBackground() { return nullptr; }
    // Takes over the window's dirty rectangles and paints the dirty controls through the window's
    // painter into the window system's drawer, parents before children.
    static void PerformPaintDispatch(YControl* window);
    // The same, in the bands when given and the window is drawn in software: each band paints its
    // rows of what the whole dispatch paints, pixel for pixel. True when it painted in bands.
    static bool PerformPaintDispatch(YControl* window, const YPaintBands* bands);
    // Adds the whole client area to the window's dirty region.
    void InvalidateWholeWindow();
    // For a control whose paint walks much data on every call: its window paints in one band from
    // here on, so that the control paints once per pass instead of once per band.
    void PaintWindowInOneBand() { (m_window ? m_window : this)->m_paintsInOneBand = true; }
    // For a control with work to start before it paints: its window tells it of every later pass
    // that is to paint it (OnPaintComing, OnPaintPassEnded), while it stays in that window.
    void AskForPaintNotices();
    // On a window, before its pass paints `whole` (window coordinates) and the dirty rectangles:
    // OnPaintComing for each control that asked for paint notices and that the pass is to paint.
    void NoticePaintComing(YWindowPainter& painter, const YRect& whole);
    // On a window, as its pass ends: OnPaintPassEnded for each control that asked for the notices.
    void NoticePaintPassEnded() noexcept;

private:
    // A large control's paint held back over one child's area until that part of the walk.
    struct HeldPaint;
    // The rows of the band that a banded dispatch paints.
    struct PaintBand;
    // `origin` is the control's place in the window, `parentVisible` the part of its parent in view;
    // `band`, when given, the rows the walk paints; `held`, when given, is an ancestor's paint owed
    // over this control's area, put down before it.
    void DispatchToPainter(YWindowPainter& painter, const YRect& inherited, YPoint origin,
                           const YRect& parentVisible, PaintBand* band, const HeldPaint* held = nullptr);
    // The walk of a window's dispatch once for each band, top to bottom.
    void DispatchInBands(YWindowPainter& painter, const YRect& whole, const YPaintBands& bands);
    // Paints the control's rectangle (control coordinates), the band's rows of it when given;
    // `firstWalk` when the band is the first to walk the control.
    void PaintInBand(YWindowPainter& painter, const YRect& rect, YPoint origin, const PaintBand* band,
                     bool firstWalk);
    // ChildAreasToHold for the control's own paint or for one handed down to it, found once for all
    // bands.
    bool HoldsChildAreas(PaintBand* band, bool own, YPoint origin, const YRect& area,
                         std::vector<YRect>& areas) const;
    // The children's areas within `area` (window coordinates) over which a paint may be held
    // back, one for each child (empty for those left out); false when there are none.
    bool ChildAreasToHold(const std::vector<YControl*>& children, YPoint origin, const YRect& area,
                          std::vector<YRect>& areas) const;
    static void PaintHeld(YWindowPainter& painter, const HeldPaint& held, const std::vector<YRect>& parts,
                          const PaintBand* band);
    void PrefetchForPaint() const;
    std::unique_ptr<YWindowPainter> m_painter;
    YRect m_paintDirty;
    bool m_paintDirtyFlag = false;
    std::atomic<uint32_t> m_paintedPass{0};
    // The part being painted (control coordinates) while PaintParts runs, else empty.
    YRect m_paintingClip;
    // While a held-back paint is put down in parts: the whole of it (control coordinates), which
    // stands for each part as the part being painted.
    YRect m_paintingWhole;
};

// The presenter of context help (F1): the window system's help window arrives with the dialogs;
// until then a program (or a test) installs what shows the text.
using YHelpPresenter = std::function<void(YControl& control, const YString& text)>;
void SetHelpPresenter(YHelpPresenter presenter);
const YHelpPresenter& GetHelpPresenter();

// The window whose modal run is the innermost, or null.
YControl* CurrentModalWindow();

// Installs the control base as the window system's control services (idempotent).
void InstallControlServices();
