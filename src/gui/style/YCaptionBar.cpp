/*
 * Keeps a panel with the caption text area and a row of buttons over a control's caption band.
 * Prepare builds the bar on first use, refreshes the borrowed caption record and runs Update,
 * which lays out the row anew but reuses the buttons made earlier. UpdateButton makes, shows or
 * hides one button; record buttons are found again through the holder in their record, standard
 * ones through m_standard. Panel and buttons can be deleted elsewhere, so pointers to them are
 * checked against alive tokens. Release deletes the panel itself, because the bar's destructor
 * does not.
 */
#include "gui/style/YCaptionBar.h"

#include "gui/control/YCaptionButton.h"
#include "gui/control/YCaptionControl.h"
#include "gui/control/YControlButtons.h"
#include "gui/control/YWindowPainter.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/text/YText.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyleCaption.h"
#include "gui/style/YStyledControls.h"
#include "gui/window/YControlMessage.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int32_t kIconClose = 26;
constexpr int32_t kIconMinimize = 29;
constexpr int32_t kIconHelp = 30;
constexpr int32_t kIconCollapse = 31;
constexpr int32_t kIconFullscreen = 33;

YSharedText IconCaption(int32_t icon) {
    YSharedText text;
    MakeSharedIconText(text, icon, 0);
    return text;
}

void SetButtonCaption(YControl& button, const YSharedText& caption) {
    if (auto* captioned = dynamic_cast<YCaptionControl*>(&button))
        captioned->SetCaption(caption);
    else
        button.SetCaptionText(caption);
}

// Indexed by YCaptionBar::Standard, so the entries must stay in the order of that enum: Help,
// Collapse, Minimize, Maximize, Close. Swapping two here would make Update wire a button to the
// other one's action, while its icon and name stayed right.
constexpr int32_t kStandardActions[] = {YControl::kCaptionHelp, YControl::kCaptionCollapse,
                                        YControl::kCaptionMinimize, YControl::kCaptionMaximize,
                                        YControl::kCaptionClose};

} // namespace

// --- Text area and panel ---

YCaptionTextArea::YCaptionTextArea(YControl* panel, const YStyleCaption* caption_)
    : YControl(panel, YString("Dummy")), caption(caption_) {
    tabStop = false;
    layoutRatioX = 0;
    minClientSize = {0, 0};
}

// Sets the width the caption needs and leaves height as the caller had it. The window is two
// parents up, as the text area sits in the panel; without a window or a YStyle neither value is
// touched.
void YCaptionTextArea::GetContentSize(int32_t& width, int32_t& height) {
    (void)height;
    YControl* window = GetParent() ? GetParent()->GetParent() : nullptr;
    auto* style = dynamic_cast<YStyle*>(&GetStyle());
    if (!window || !style) return;
    const int32_t f = std::clamp(caption ? caption->captionFont : 0, 0, 7);
    YSharedText text;
    window->GetCaptionText(text);
    if (ShowsCaptionText(*window, text)) {
        // Measured as the caption is painted: in the caption font, with the window's caption case.
        YText& own = text.Edit();
        own.fontIndex = f;
        // GetSize is given this control, so its enableUpperCase must carry the window's setting
        // while measuring. It is put back afterwards; leaving it changed would alter the text
        // area's own field for good.
        const bool savedUpperCase = enableUpperCase;
        enableUpperCase = window->upperCaseCaption;
        std::unique_ptr<YDrawer> drawer;
        if (YWindowPainter* painter = GetWindowPainter())
            drawer = painter->CreateDrawer(*this);
        else
            drawer = std::make_unique<YControlDrawerToYBitmap>(nullptr, this, GetPaintState(), style, false, 0);
        int32_t w = 0, h = 0;
        own.GetSize(this, *drawer, w, h);
        enableUpperCase = savedUpperCase;
        width = w + 8;
        return;
    }
    // When ShowsCaptionText declines, the plain caption string is measured with the font face
    // directly. If the font has no face, measured stays 0 and the width is 8.
    YFont& font = style->GetFont(f, nullptr, 0);
    YSize measured{0, 0};
    if (YFontFace* face = font.GetFace()) face->MeasureText(measured, window->GetCaption(), font.upperCase != 0);
    width = measured.width + 8;
}

int32_t YCaptionTextArea::OnMessage(YControlMessage& message) {
    if (message.type == YControlMessage::kLeftDoubleClick && GetParent()) {
        GetParent()->GetClickEvent(kDoubleClick).Fire(*GetParent());
        return 1;
    }
    return YControl::OnMessage(message);
}

YCaptionPanel::YCaptionPanel(YControl* control, const YStyleCaption* caption_)
    : YControl(control, YString("CaptionPanel")), caption(caption_) {
    tabStop = false;
    overlayControl = true;
    captionPanelMark = true;
    enableSaveState = false;
    minClientSize = {0, 0};
    textArea = new YCaptionTextArea(this, caption_);
}

void YCaptionPanel::OnDoubleClickCaption() {
    YControl* window = GetParent();
    if (!window) return;
    if (window->collapsable) {
        window->SetCollapsed({!window->IsCollapsed(), window, true});
        return;
    }
    if (!window->IsTopLevel()) return;
    // The same conditions show the Maximize button in Update: bit 2 of captionButtons, not
    // collapsed and resizable in height. If they fail, or Control is held, the double click
    // instead restores a maximized window, recomputes its minimal size and lays it out again.
    const bool maximizable = (window->captionButtons & 2) && !window->IsCollapsed() && window->resizableY;
    if (maximizable && !(window->GetInputState() & YControlMessage::kControl)) {
        if (window->IsWindowMaximized())
            window->RestoreWindow();
        else
            window->MaximizeWindow();
        return;
    }
    if (window->IsWindowMaximized()) window->RestoreWindow();
    window->RecomputeMinimalSize(false);
    window->Relayout();
}

// --- Holder ---

YCaptionButtonHolder::~YCaptionButtonHolder() {
    if (YControl* button = Get()) {
        button->Show(false);
        delete button;
    }
}

void YCaptionButtonHolder::Set(YControl* button) {
    m_button = button;
    m_alive = button ? button->GetAliveToken() : std::weak_ptr<char>();
}

void SortCaptionButtonsByOrder(std::vector<std::shared_ptr<YCaptionButton>>& list) {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
}

// --- The bar ---

YCaptionBar::~YCaptionBar() = default;

YCaptionBar* YCaptionBar::Find(YControl& control) {
    YTaggedEntryTable<16>* entries = control.FindTaggedEntries();
    return entries ? dynamic_cast<YCaptionBar*>(entries->FindObject(kCaptionBarTag)) : nullptr;
}

YCaptionTextArea* YCaptionBar::GetTextArea() const {
    YCaptionPanel* panel = GetPanel();
    return panel ? panel->textArea : nullptr;
}

// The index must be a Standard value below kStandardCount. The stored pointer may belong to a
// deleted button, so it is only compared with the entries of m_placed and returned if the token
// there is alive. A button that was never made is null and matches no entry.
YControl* YCaptionBar::GetStandardButton(int32_t which) const {
    YControl* button = m_standard[which];
    for (const Placed& placed : m_placed)
        if (placed.button == button) return placed.alive.expired() ? nullptr : button;
    return nullptr;
}

// Entries of deleted buttons stay in m_placed, and a new control can get the address of an old
// one, so expired entries are skipped during the search. The result points into the vector and is
// void after the next push_back.
YCaptionBar::Placed* YCaptionBar::FindPlaced(YControl* button) {
    for (Placed& placed : m_placed)
        if (placed.button == button && !placed.alive.expired()) return &placed;
    return nullptr;
}

bool YCaptionBar::Prepare(YStyle& style, YControl& control, const YStyleCaption* caption) {
    YCaptionBar* bar = Find(control);
    if (caption && !bar) {
        auto made = std::make_unique<YCaptionBar>();
        auto* panel = new YCaptionPanel(&control, caption);
        made->m_panel = panel;
        made->m_panelAlive = panel->GetAliveToken();
        panel->GetClickEvent(YControl::kDoubleClick).Add([](YControl& sender) {
            if (auto* p = dynamic_cast<YCaptionPanel*>(&sender)) p->OnDoubleClickCaption();
        });
        YControl* target = &control;
        panel->textArea->GetClickEvent(YControl::kRightClick).Add([target](YControl&) { target->OnCaptionRightClick(); });
        bar = made.get();
        if (!control.GetTaggedEntries().StoreObject(kCaptionBarTag, made.release(), true)) {
            delete panel;
            return true;
        }
    }
    if (!bar) return true;
    // Panel and text area both borrow the caption record, so the two pointers are renewed together
    // when a record is passed; otherwise one of them could keep pointing to the record of an
    // earlier style.
    if (caption && bar->GetPanel()) {
        bar->GetPanel()->caption = caption;
        bar->GetPanel()->textArea->caption = caption;
    }
    return bar->Update(style, control);
}

// Order matters. Removing a record's holder entry hides and deletes its button, then the record's
// own pointer to it is cleared. The panel is deleted next, while the bar can still name it, and
// the bar goes last with its table entry. A control without a bar is left alone.
void YCaptionBar::Release(YControl& control) {
    YCaptionBar* bar = Find(control);
    if (!bar) return;
    const auto& records = control.GetCaptionButtonList();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        (*it)->entries.Remove(kCaptionButtonHolderTag);
        (*it)->button = nullptr;
    }
    if (YCaptionPanel* panel = bar->GetPanel()) delete panel;
    control.GetTaggedEntries().Remove(kCaptionBarTag);
}

void YCaptionBar::PlacePanel(YControl& control) {
    YCaptionPanel* panel = GetPanel();
    if (!panel || !panel->caption) return;
    const YStyleCaption& c = *panel->caption;
    // Example: a control 300 wide with left border 6 and right border 4 gets a panel 290 wide at x
    // 6; a caption image 28 high with borders 2 and 3 gives height 23. A control narrower than its
    // borders gets width 0, not a negative one.
    panel->SetPosition({c.contentLeftBorder, c.contentTopBorder});
    panel->SetSize({std::max(0, control.GetSize().width - c.contentLeftBorder - c.contentRightBorder),
                    std::max(0, c.captionImageHeight - c.contentTopBorder - c.contentBottomBorder)});
}

bool YCaptionBar::Update(YStyle& style, YControl& control) {
    (void)style;
    YCaptionPanel* panel = GetPanel();
    if (!panel || m_updating) return false;
    m_updating = true;
    // Clears m_updating on any way out, early returns and exceptions included; a flag left set
    // would make later updates return at once.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_updating};
    if (control.GetCaptionType() == 0 || !panel->caption) return panel->Show(false);
    PlacePanel(control);
    panel->colorize = control.colorize;
    // The old row is dropped and a new one filled, so the order of the AddChild calls below
    // decides the order in the row, text area first.
    panel->DeleteLayouts();
    YLayout* row = new YStackLayout(panel, YStackLayout::kHorizontal, 0, true);
    row->AddChild(panel->textArea);
    m_count = 0;
    std::vector<std::shared_ptr<YCaptionButton>> records = control.GetCaptionButtonList();
    SortCaptionButtonsByOrder(records);
    for (const auto& record : records) {
        auto* holder = dynamic_cast<YCaptionButtonHolder*>(record->entries.FindObject(kCaptionButtonHolderTag));
        if (!holder) {
            holder = new YCaptionButtonHolder;
            if (!record->entries.StoreObject(kCaptionButtonHolderTag, holder, true)) continue;
        }
        YControl* button = holder->Get();
        // m_count is still the number of buttons placed before this one, so the first button in
        // the row gets no gap after it even if its flag asks for one.
        const bool spacer = m_count > 0 && (record->flags2 & YCaptionButton::kSpacerAfter);
        UpdateButton(button, true, record->name, record->iconCaption, control,
                     [](YControl& sender) { YControl::OnCaptionButtonClick(sender); }, false, spacer, record.get());
        holder->Set(button);
        LinkCaptionButtonRecord(*button, *record);
        button->SetHelpText(record->helpText);
        // UpdateButton is told to show each record's button and so keeps it in the row; the
        // record's visible flag is applied only here. A hidden one still counts in m_count.
        button->Show((record->flags1 & YCaptionButton::kVisible) != 0);
        // Without the inherited state a button that asks for it stays disabled.
        button->Enable((record->flags1 & YCaptionButton::kEnabled) &&
                       (!(record->flags1 & YCaptionButton::kEnabledByParentState) || control.IsEnabledInTree()));
        button->colorize = record->color;
        if (auto* styled = dynamic_cast<YStyledCaptionButton*>(button)) {
            const bool switchable = (record->flags1 & YCaptionButton::kSwitchable) != 0;
            styled->SetSwitchable(switchable);
            if (switchable) {
                styled->SetToggleOnClick((record->flags1 & YCaptionButton::kClickToggles) != 0);
                styled->SetUnswitchable((record->flags2 & YCaptionButton::kUnswitchable) != 0);
                styled->SetSwitchedText(record->flags2 & YCaptionButton::kHasSwitchedCaption ? &record->switchedCaption
                                                                                               : nullptr);
                styled->BindSwitched(record->switchedBinding);
            }
            styled->SetActiveText(record->activeCaption);
            styled->BindActive(record->activeBinding);
        }
        if (YTaggedEntry* zero = record->entries.Find(0))
            if (zero->kind == YTaggedEntry::kObject && zero->pointer)
                button->GetTaggedEntries().StoreObject(0, static_cast<YSlotObject*>(zero->pointer), false);
    }
    struct StandardButton {
        int32_t which;
        const char* name;
        int32_t icon;
        bool shown;
    };
    const bool top = control.IsTopLevel();
    const uint8_t flags = control.captionButtons;
    // Bits of captionButtons: 1 Close, 2 Maximize, 4 Minimize, 8 Help, 16 Collapse. With 7, a
    // top-level window that can be minimized, is not collapsed and is resizable in height gets
    // Minimize, Maximize and Close; the same value on a control that is not top-level gives none
    // of them.
    const StandardButton standard[] = {
        {kHelp, "Help", kIconHelp, !control.useParentHelp && (flags & 8)},
        {kCollapse, "Collapse", kIconCollapse, control.collapsable && (flags & 16)},
        {kMinimize, "Minimize", kIconMinimize, (flags & 4) && top && control.CanMinimize()},
        {kMaximize, "Maximize", kIconFullscreen, top && (flags & 2) && !control.IsCollapsed() && control.resizableY},
        {kClose, "Close", kIconClose, (flags & 1) && top},
    };
    YControl* target = &control;
    for (const StandardButton& b : standard) {
        // The standard actions run on the control, whose child the button is.
        const int32_t action = kStandardActions[b.which];
        UpdateButton(m_standard[b.which], b.shown, YString::FromCString(b.name), IconCaption(b.icon), control,
                     [target, action](YControl&) { target->OnCaptionAction(action); }, true, false, nullptr);
    }
    if (YControl* maximize = GetStandardButton(kMaximize))
        if (auto* styled = dynamic_cast<YStyledCaptionButton*>(maximize)) {
            styled->SetSwitchable(true);
            styled->SetSwitched(control.IsWindowMaximized());
        }
    return panel->Show(true);
}

bool YCaptionBar::UpdateButton(YControl*& member, bool show, const YString& name, const YSharedText& caption,
                               YControl& control, Connection click, bool rightClick, bool spacer,
                               YCaptionButton* record) {
    YCaptionPanel* panel = GetPanel();
    Placed* placed = FindPlaced(member);
    if (!placed) member = nullptr;
    if (!show) {
        if (member) member->Show(false);
        if (placed && placed->spacer) placed->spacer->Show(false);
        return false;
    }
    bool made = false;
    if (member) {
        // The standard buttons keep their icons; a record's caption may have changed.
        if (record) SetButtonCaption(*member, caption);
        member->Show(true);
    } else {
        YControl* button = MakeButton(panel, name, caption);
        const bool flat = record && (record->flags1 & YCaptionButton::kFlat);
        button->SetControlType(flat ? YControl::kNoBackground : YControl::kCaptionButton);
        button->tabStop = false;
        button->layoutRatioX = 0;
        auto* captioned = dynamic_cast<YCaptionControl*>(button);
        if (record) {
            if (captioned) captioned->alpha = (record->flags2 & YCaptionButton::kOpaqueCaption) ? 255 : 180;
            button->layoutRatioX = record->layoutRatioX;
            button->minClientSize.width = record->minClientWidth;
            button->maxClientWidth = record->maxClientWidth;
            button->enableUpperCase = (record->flags2 & YCaptionButton::kUpperCase) != 0;
            // A record that sizes its button itself gives it the widths above; its caption does not.
            button->autoDetectMinimalSize = (record->flags2 & YCaptionButton::kAutoSize) != 0;
            if (auto* styled = dynamic_cast<YStyledCaptionButton*>(button))
                if (record->flags2 & YCaptionButton::kHasSecondCaption) styled->SetSecondText(record->secondCaption);
        }
        // Handlers are connected only when the button is made. Update runs many times, and
        // connecting there again would make one click fire the action more than once. For an
        // existing button the click argument is simply dropped.
        YControl* target = &control;
        button->GetClickEvent(YControl::kClick).Add(std::move(click));
        if (rightClick)
            button->GetClickEvent(YControl::kRightClick).Add([target](YControl&) { target->OnCaptionRightClick(); });
        member = button;
        // push_back may move the entries, so placed is taken anew; from here on it is non-null,
        // for a found button as well as a new one, and the spacer code relies on that.
        m_placed.push_back({button, button->GetAliveToken(), nullptr});
        placed = &m_placed.back();
        made = true;
    }
    if (YLayout* layout = panel->GetCurrentLayout()) layout->AddChild(member);
    member->colorize = panel->colorize;
    // The band is only as tall as its caption font needs (the small band takes the small font): the
    // buttons on it write in the same font, or their texts are cut at the band's edges.
    if (panel->caption) member->SetFontIndex(std::clamp(panel->caption->captionFont, 0, 7));
    ++m_count;
    if (spacer) {
        // The gap is made once per button, 8 wide, and afterwards only shown or hidden. Like the
        // button, it has to be added to the new row when an Update wants it, right after its
        // button.
        if (!placed->spacer) {
            auto* gap = new YControl(panel, YString());
            gap->tabStop = false;
            gap->SetControlType(YControl::kEmpty);
            gap->minClientSize = {8, 1};
            gap->layoutRatioX = 0;
            gap->layoutRatioY = 0;
            placed->spacer = gap;
        }
        placed->spacer->Show(true);
        if (YLayout* layout = panel->GetCurrentLayout()) layout->AddChild(placed->spacer);
    } else if (placed->spacer) {
        placed->spacer->Show(false);
    }
    return made;
}
