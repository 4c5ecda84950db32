// The parameter menu, the menu of all values of a discrete value (a pop-up menu, a grid of buttons
// or a window of grouped columns) and direct entry of a value as text.

#include "gui/values/controls/YValueControl.h"

#include "gui/control/YControlButtons.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/values/YEnumValue.h"
#include "gui/values/YNumericValue.h"
#include "gui/values/YValue.h"
#include "gui/values/controls/YValueEntry.h"

#include <cmath>
#include <vector>

namespace {
constexpr int32_t kIconReset = 116;
constexpr int32_t kIconHelp = 30;
// Added to a step to form a button's modal result, so that results below it are never taken for a
// step: step 3 closes the window with 103.
constexpr int32_t kFirstButtonResult = 100;
constexpr int32_t kPlainMenuLimit = 20;
constexpr int32_t kRunForGrouping = 5;

YString Decimal(int64_t number) { return YString::FromInteger(number); }

bool IsBlankOrControl(char16_t c) { return c <= u' '; }

YString Trimmed(const YString& text) {
    int32_t first = 0;
    int32_t last = text.GetLength() - 1;
    while (first <= last && IsBlankOrControl(text.GetAt(first))) ++first;
    while (last >= first && IsBlankOrControl(text.GetAt(last))) --last;
    return text.Mid(first, last - first + 1);
}

bool SameKey(const YString& a, const YString& b) { return a.CompareNoCase(b) == 0; }

// The text a caption shows: its provider's when it has one.
YString ShownText(const YSharedText& caption) {
    const YText* text = caption.Get();
    return text ? text->GetShownText() : YString();
}

bool HasPicture(const YSharedText& caption) {
    const YText* text = caption.Get();
    return text && (text->hasIcon || text->icon || text->iconIndex >= 0);
}

void Highlight(YSharedText& caption) {
    YText& own = caption.Edit();
    own.fontIndex = 1;
    own.colorIndex = 2;
}

int32_t FindSeparator(const YString& text) { return text.FindNoCase(YString(" # ")); }
} // namespace

// Returns the chosen row's value, 0 when nothing was chosen, or -1 when the control was destroyed
// while the menu was open; after -1 the caller must not touch the control. Help (2) is carried out
// here, while resetting (1) is left to the caller.
int64_t RunParameterMenu(YControl& control) {
    auto menu = std::make_unique<YPopupMenu>(&control, YString());
    menu->AddItem(new YMenuItem(YString("Default value"), YString("Resets the parameter to its default value."),
                                kIconReset, 1));
    if (!control.GetHelpText().IsEmpty())
        menu->AddItem(
            new YMenuItem(YString("Help"), YString("Displays information about the parameter."), kIconHelp, 2));
    // The modal loop can run code that destroys the control, so the token is taken before it and
    // tested before the control is used again.
    const std::weak_ptr<char> alive = control.GetAliveToken();
    const int32_t result = menu->ExecuteModal();
    if (alive.expired()) return -1;
    const int64_t chosen =
        result == YControl::kModalOk && menu->GetChosenRow() ? menu->GetChosenRow()->value : 0;
    menu.reset();
    if (chosen == 2)
        if (const YHelpPresenter& presenter = GetHelpPresenter()) presenter(control, control.GetContextHelpText());
    return chosen;
}

bool YValueControl::ShowParameterMenu() {
    const int64_t chosen = RunParameterMenu(*this);
    if (chosen == 1) {
        bool changed = false;
        if (m_value) changed = m_value->SetDefault();
        // SetDefault stands on the left of || so that the upper end is reset even when the first
        // value has already changed.
        if (m_maxValue) changed = m_maxValue->SetDefault() || changed;
        NotifyChange();
        if (changed) Actualise();
    }
    return true;
}

// Passing null only removes the menu. A menu still on screen is hidden before the assignment
// destroys it.
void YValueControl::ReplaceValueMenu(std::unique_ptr<YPopupMenu> menu) {
    if (m_valueMenu && m_valueMenu->HasSystemWindow()) m_valueMenu->HideWindow();
    m_valueMenu = std::move(menu);
}

void YValueControl::ReplaceEntryDialog(std::unique_ptr<YControl> dialog) {
    if (m_entryDialog && m_entryDialog->HasSystemWindow()) m_entryDialog->HideWindow();
    m_entryDialog = std::move(dialog);
}

// Takes the window over, runs it until it closes, and destroys it before the value changes. The
// result decides the step: 103 selects step 3, and results under 100 leave the value as it is.
void YValueControl::RunValueWindow(std::unique_ptr<YControl> window) {
    const std::weak_ptr<char> alive = GetAliveToken();
    const int32_t result = window->PopupAtCursor();
    window.reset();
    if (alive.expired() || result < kFirstButtonResult || !m_value) return;
    m_value->SetStep(result - kFirstButtonResult);
    NotifyChange();
    Relayout();
    Actualise();
}

// Chooses between three forms: a grid when the value gives a group size, a pop-up menu for short
// or ungrouped lists, and otherwise a window of grouped columns. The two windows finish in
// RunValueWindow before this returns; the pop-up returns at once and its choice arrives in
// OnValueMenuClosed.
void YValueControl::ShowValueMenu() {
    if (!m_value || !(flags & kValueMenuAllowed)) return;
    const int32_t n = m_value->GetStepCount();
    // The position is scaled to the step range: 0.5 with five steps gives 0.5 * 4 = step 2. With
    // fewer than two steps it is not read.
    const int32_t current = n >= 2 ? static_cast<int32_t>(std::nearbyint(m_value->GetPosition() * (n - 1))) : 0;
    YString windowName = GetName();
    windowName.Append(YString("Menu"));

    if (const int32_t group = m_value->GetMenuGroupSize(); group > 0) {
        auto window = std::make_unique<YControl>(WindowTag{}, GetWindow(), windowName);
        YLayout* row = nullptr;
        int32_t shown = 0;
        for (int32_t i = 0; i < n; ++i) {
            YSharedText caption;
            m_value->GetStepCaption(caption, i);
            if (!HasPicture(caption) && ShownText(caption).IsEmpty()) continue;
            // Only shown entries are counted, so skipped steps leave no holes: with a group size
            // of 4, the entries counted 0, 4 and 8 each open a row.
            if (shown++ % group == 0) row = new YSideLayout(window.get(), YSideLayout::kTop);
            YControl* button = MakeButton(window.get(), Decimal(i), caption);
            button->SetControlType(kNoBackground);
            // Built from the step rather than from the count of shown buttons, so skipped steps do
            // not shift the result.
            button->modalValue = i + kFirstButtonResult;
            row->AddChild(button);
        }
        RunValueWindow(std::move(window));
        return;
    }

    // Collect the shown entries with their group keys.
    std::vector<YSharedText> captions;
    std::vector<int32_t> indexes;
    std::vector<YString> keys;
    bool explicitGroups = false;
    for (int32_t i = 0; i < n; ++i) {
        YSharedText caption;
        m_value->GetStepCaption(caption, i);
        const YString text = ShownText(caption);
        if (!HasPicture(caption) && text.IsEmpty()) continue;
        if (i == current) Highlight(caption);
        // One separator anywhere switches the whole list to explicit groups. What was collected is
        // dropped, because the captions are read afresh later and the keys then come from the text
        // before the separator.
        if (FindSeparator(text) >= 0) {
            explicitGroups = true;
            captions.clear();
            indexes.clear();
            keys.clear();
            for (int32_t j = 0; j < n; ++j) indexes.push_back(j);
            break;
        }
        const int32_t blank = text.Find(YString(" "));
        // "Saw 1" gets the key "Saw". Text without a blank, or starting with one, is its own key.
        keys.push_back(blank > 0 ? text.Mid(0, blank) : text);
        captions.push_back(caption);
        indexes.push_back(i);
    }
    const int32_t count = static_cast<int32_t>(indexes.size());
    // Without kGroupedMenuAllowed the list is always a pop-up. With it, separators lead to columns
    // whatever the count, and a list without them needs 20 entries or more.
    bool plain = (!explicitGroups && count < kPlainMenuLimit) || !(flags & kGroupedMenuAllowed);
    if (!plain && !explicitGroups) {
        bool run = false;
        int32_t length = 0;
        for (int32_t j = 0; j < count && !run; ++j) {
            if (keys[j].IsEmpty()) {
                length = 0;
                continue;
            }
            // Counts neighbours with equal keys: Saw, Saw, Sine, Sine gives 1, 2, 1, 2. An entry
            // with an empty key, such as a bare picture, ends the run.
            length = j > 0 && length > 0 && SameKey(keys[j], keys[j - 1]) ? length + 1 : 1;
            run = length >= kRunForGrouping;
        }
        plain = !run;
    }

    if (plain) {
        auto menu = std::make_unique<YPopupMenu>(this, YString());
        for (int32_t j = 0; j < count; ++j) {
            YSharedText caption;
            if (explicitGroups) {
                m_value->GetStepCaption(caption, indexes[j]);
                if (indexes[j] == current) Highlight(caption);
            } else {
                caption = captions[j];
            }
            menu->AddItem(new YMenuItem(caption, indexes[j]));
        }
        if (count >= 33) menu->SetColumnCount(count / 32);
        YPopupMenu* raw = menu.get();
        ReplaceValueMenu(std::move(menu));
        const std::weak_ptr<char> alive = GetAliveToken();
        raw->GetNotifyEvent(kOnClose).Add([this, alive](YControl&) {
            if (!alive.expired()) OnValueMenuClosed();
        });
        raw->ShowModeless();
        return;
    }

    // A window of grouped columns.
    auto window = std::make_unique<YControl>(WindowTag{}, GetWindow(), windowName);
    struct Entry {
        int32_t index;
        YString key;
        YSharedText label;
    };
    std::vector<Entry> entries;
    for (int32_t j = 0; j < count; ++j) {
        if (explicitGroups) {
            YSharedText caption;
            m_value->GetStepCaption(caption, indexes[j]);
            const YString text = ShownText(caption);
            if (text.IsEmpty()) continue;
            const int32_t at = FindSeparator(text);
            YString key;
            YString label = text;
            if (at >= 0) {
                // "Osc # Saw" is split at 3: the key is "Osc" and the label, from position 6, is
                // "Saw".
                key = Trimmed(text.Mid(0, at));
                label = Trimmed(text.Mid(at + 3, text.GetLength() - at - 3));
                YText& own = caption.Edit();
                own.SetText(label);
                own.textProvider = nullptr;
            }
            entries.push_back({indexes[j], key, caption});
        } else {
            entries.push_back({indexes[j], keys[j], captions[j]});
        }
    }
    // column takes the buttons of the current group, previousKey is the key of the entry before,
    // and continued tells that an entry has matched that key since the column began.
    YLayout* column = nullptr;
    YString previousKey;
    bool continued = false;
    const int32_t total = static_cast<int32_t>(entries.size());
    for (int32_t j = 0; j < total; ++j) {
        Entry& entry = entries[j];
        bool startGroup = j == 0;
        if (j > 0 && SameKey(entry.key, previousKey)) {
            continued = true;
        } else if (j > 0) {
            const bool single = j == total - 1 || entry.key.IsEmpty() || !SameKey(entry.key, entries[j + 1].key);
            // Loners share a column: for the keys Sine, Noise, Saw, Saw, the entry Noise joins
            // Sine under an empty heading, and the first Saw starts a column of its own. A loner
            // after a group of two or more also starts one, so it does not seem to belong to that
            // group.
            if (!explicitGroups && !continued && single) {
                previousKey = YString();
                entry.key = YString();
            } else {
                startGroup = true;
            }
        }
        if (startGroup) {
            if (j > 0) {
                auto* gapLayout = new YSideLayout(window.get(), YSideLayout::kLeft);
                auto* gap = new YControl(window.get(), YString());
                gap->tabStop = false;
                gap->minClientSize = {8, 8};
                gap->layoutRatioX = gap->layoutRatioY = 0;
                gapLayout->AddChild(gap);
            }
            column = new YSideLayout(window.get(), YSideLayout::kLeft);
            // A derived heading is shown when the next entry shares the key or none follows.
            // Otherwise the key is cleared, which also keeps the label from being shortened below.
            const bool named = explicitGroups || j == total - 1 || SameKey(entries[j + 1].key, entry.key);
            if (!named) entry.key = YString();
            YControl* head = MakeLabel(window.get(), YString(), YSharedText(named ? entry.key : YString(), 24));
            head->SetControlType(kStatic);
            head->SetStyleVariant(5);
            head->layoutBorderX = 10;
            head->layoutRatioX = head->layoutRatioY = 0;
            head->tabStop = false;
            column->AddChild(head);
            auto* space = new YControl(window.get(), YString());
            space->tabStop = false;
            space->minClientSize = {8, 8};
            space->layoutRatioX = space->layoutRatioY = 0;
            column->AddChild(space);
            continued = false;
        }
        previousKey = entry.key;
        if (!explicitGroups && !HasPicture(entry.label) && !entry.key.IsEmpty()) {
            const YString text = ShownText(entry.label);
            // Drops the key and the blank after it where the heading already says them: under
            // "Saw", "Saw 1" becomes "1". The rest must start with an ASCII capital or digit, so
            // "Saw up" stays whole.
            const int32_t cut = entry.key.GetLength() + 1;
            if (text.GetLength() > cut) {
                const char16_t c = text.GetAt(cut);
                if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
                    YText& own = entry.label.Edit();
                    own.SetText(text.Mid(cut, text.GetLength() - cut));
                    own.textProvider = nullptr;
                }
            }
        }
        // Needed for explicit groups, whose captions were read again without the mark; for the
        // others it sets the same indexes once more.
        if (entry.index == current) Highlight(entry.label);
        YControl* button = MakeButton(window.get(), Decimal(j), entry.label);
        button->SetControlType(kNoBackground);
        button->minClientSize.height = 20;
        button->modalValue = entry.index + kFirstButtonResult;
        column->AddChild(button);
    }
    RunValueWindow(std::move(window));
}

// Runs inside the menu's close event, so the menu stays in m_valueMenu rather than being destroyed
// here. A negative result or no chosen row leaves the value as it is.
void YValueControl::OnValueMenuClosed() {
    if (!m_valueMenu || !m_value) return;
    const int64_t result = m_valueMenu->GetResult();
    if (result < 0 || !m_valueMenu->GetChosenRow()) return;
    m_value->SetStep(static_cast<int32_t>(m_valueMenu->GetChosenRow()->value));
    NotifyChange();
    Relayout();
    Actualise();
}

// Opens the modeless edit dialog for the value or, with forMax, for the upper end. The entered
// text is not handled here but arrives through the accept callback.
void YValueControl::EnterValueAsText(bool forMax) {
    YValue* value = ValueOf(forMax);
    const YValueEntryMaker& maker = GetValueEntryMaker();
    if (!value || !maker) return;
    const YString name = GetParameterName();
    YString caption = YString::FromCString(forMax ? "Enter new maximum value" : "Enter new value");
    if (!name.IsEmpty()) {
        caption.Append(YString(" : "));
        caption.Append(name);
    }
    YValueEntryRequest request;
    request.parent = this;
    request.name = forMax ? YString("EditDialog") : YString("ValueByText");
    request.caption = caption;
    value->GetDisplayText(request.text);
    request.filter = &value->GetCharacterFilter();
    const std::weak_ptr<char> alive = GetAliveToken();
    request.accept = [this, alive, forMax](const YString& text, YString& error) {
        // True lets the dialog treat the text as accepted when no control is left to receive it.
        if (alive.expired()) return true;
        return forMax ? OnMaxValueTextEntered(text, error) : OnValueTextEntered(text, error);
    };
    // The previous dialog goes before the new one is made.
    ReplaceEntryDialog(nullptr);
    std::unique_ptr<YControl> dialog = maker(request);
    if (!dialog) return;
    YControl* raw = dialog.get();
    m_entryDialog = std::move(dialog);
    if (!forMax) {
        value->AddEntryControl(*raw);
        raw->PopupAtMouse(this, 1);
    }
    raw->ShowModeless();
}

// Never refuses: each path returns true and the unnamed error text is left alone. Without a value
// nothing is changed or told.
bool YValueControl::AcceptText(YValue* value, const YString& text, YString&) {
    if (!value) return true;
    // The value's own reader takes the text; one it cannot read leaves the value as the reader
    // leaves it, and the change is still told.
    value->SetFromDisplayText(text);
    // Brings the value into its limits before listeners hear of the change.
    value->Clamp();
    NotifyChange();
    Actualise();
    return true;
}

bool YValueControl::OnValueTextEntered(const YString& text, YString& error) {
    return AcceptText(m_value, text, error);
}

bool YValueControl::OnMaxValueTextEntered(const YString& text, YString& error) {
    return AcceptText(m_maxValue, text, error);
}
