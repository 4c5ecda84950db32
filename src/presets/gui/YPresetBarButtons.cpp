/*
 * Puts the preset manager's buttons on a window's caption bar and supplies the real GUI behind the
 * control services and the clipboard. InstallPresetControls places static service objects in the
 * program-wide slots; from then on the preset code reaches these classes through them. Each button
 * is a record listed with its manager and added to the window, and a click runs a manager method
 * with that window. Buttons and manager may go in either order, so a button asks for its manager
 * anew at each use and takes itself off the list when it is destroyed.
 */
#include "presets/gui/YPresetBarButtons.h"
#include "presets/gui/YPresetsWindow.h"

#include "core/YException.h"
#include "gui/control/YClipboard.h"
#include "gui/control/YControl.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/dialogs/windows/YProgressWindow.h"
#include "gui/drawing/text/YText.h"
#include "gui/window/YWindows.h"
#include "presets/YPresetDocument.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetServices.h"
#include "presets/target/YPresetTarget.h"
#include "presets/YPresetCaptionTarget.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kIconRightTriangle = 8;
constexpr int32_t kIconLeftTriangle = 9;
constexpr int32_t kIconAdd = 12;
constexpr int32_t kIconSave = 36;
constexpr int32_t kIconEdit = 48;
constexpr int32_t kIconClipboardCopy = 63;
constexpr int32_t kIconClipboardPaste = 64;
constexpr int32_t kIconPresets = 111;
constexpr int32_t kIconRandomize = 112;

using Handler = int32_t (YPresetManager::*)(YControl* parentWindow);

// Being a local static, the opener is constructed at first use, so it can be set or read at any
// time during start-up.
YPresetsWindowOpener& Opener() {
    static YPresetsWindowOpener opener;
    return opener;
}

YSharedText IconCaption(int32_t icon) {
    YSharedText text;
    MakeSharedIconText(text, icon, 0);
    return text;
}

YSharedText NamedCaption(const YString& name) {
    YSharedText text;
    MakeSharedTextWithIcon(text, name, kIconPresets, 0);
    return text;
}

// The click runs the manager's handler with the window whose caption bar holds the button, as long
// as the manager lives.
void Connect(YPresetBarButton& button, YControl& parentWindow, Handler handler) {
    YPresetBarButton* record = &button;
    YControl* window = &parentWindow;
    // The lambda keeps the record and not the manager, and asks for the manager at each click, so
    // a manager that has gone makes the click do nothing.
    button.events[0].Add([record, window, handler](YControl&) {
        if (YPresetManager* manager = record->GetManager()) (manager->*handler)(window);
    });
}

// The button type is a parameter because YPresetsButton has a destructor of its own that must run
// for the Presets button. A null help leaves the help text unset, and a null handler leaves the
// click unconnected.
template <class Button = YPresetBarButton>
Button& AddButton(YPresetManager& manager, YControl& parentWindow, const char* name, int32_t icon,
                  uint8_t order, const char* help, Handler handler) {
    auto* button = new Button(manager, YString::FromCString(name), IconCaption(icon));
    button->order = order;
    if (help) button->helpText = YString::FromCString(help);
    if (handler) Connect(*button, parentWindow, handler);
    manager.GetBarControls().push_back(button);
    parentWindow.AddCaptionButton(button);
    return *button;
}

// The button is already on the bar when this flag changes, so its owner has to lay out again for
// the space to appear.
void EndGroup(YCaptionButton& button) {
    button.flags2 |= YCaptionButton::kSpacerAfter;
    if (YControl* owner = button.GetOwner()) owner->Relayout();
}

// The Presets button with the show-name flag: the icon and the name, which a caption-bar button
// that can fall back shows only while it fits.
void SetNamedLook(YCaptionButton& record, const YString& name) {
    record.iconCaption = NamedCaption(name);
    record.secondCaption = record.iconCaption;
    record.flags2 |= YCaptionButton::kHasSecondCaption;
    // The record describes the button, while this pointer is the control on screen and may still
    // be null. A control that exists is updated as well, because changing the record's captions
    // alone would not set its second text.
    if (YControl* shown = record.button) {
        if (auto* button = dynamic_cast<YButton*>(shown)) {
            button->SetSecondText(record.secondCaption);
            button->flagsA |= YButton::kUseSecondCaption;
        }
    }
    if (YControl* owner = record.GetOwner()) owner->Relayout();
}

class YSystemClipboardText : public YClipboardText {
public:
    void SetText(const YString& text) override { YClipboard::PutUnicodeText(text); }
    YString GetText() override {
        YString text;
        try {
            YClipboard::GetUnicodeText(text);
        } catch (const YException& e) {
            // An empty clipboard is no failure: the target gets an empty item.
            if (e.GetMessage().Find(YString("No data present")) < 0) throw;
            return YString();
        }
        return text;
    }
};

class YPresetProgressWindow : public YPresetProgress {
public:
    // The bar runs from 0 to the number of steps. It is shown and updated at once because the
    // operation that follows blocks the GUI thread.
    YPresetProgressWindow(YControl* parentWindow, const YString& title, int32_t steps)
        : m_window(parentWindow, YSharedText(title, 24), 0, steps, 0, false, 1, title), m_steps(steps) {
        m_window.Show();
        m_window.UpdateBars(true);
    }
    void Advance() override {
        // The position stops at the last step: with 3 steps, a fourth Advance draws 3 again.
        if (m_position < m_steps) ++m_position;
        m_window.SetPosition(m_position, 0, true);
    }

private:
    YProgressWindow m_window;
    int32_t m_steps;
    int32_t m_position = 0;
};

// Holds no state: each call brings its manager, window or control, so one instance serves every
// manager.
class YPresetGUIServices : public YPresetControlServices {
public:
    void Relayout(YControl& control) override { control.Relayout(); }

    uint8_t GetInputState(YControl& control) override { return control.GetInputState(); }

    void UpdatePresetBar(YPresetManager& manager, const YString& caption, bool enabled) override {
        YCaptionButton* presets = manager.GetPresetsButton();
        // A manager without a Presets button has its whole bar left as it is, the other buttons
        // included.
        if (!presets) return;
        std::vector<YCaptionButton*> buttons = manager.GetBarControls();
        // The list is a copy, so adding the Presets button when it is missing makes sure it is
        // switched too without changing the manager's own list.
        if (std::find(buttons.begin(), buttons.end(), presets) == buttons.end()) buttons.push_back(presets);
        for (YCaptionButton* button : buttons) {
            if (enabled)
                button->flags1 |= YCaptionButton::kEnabled;
            else
                button->flags1 &= static_cast<uint8_t>(~YCaptionButton::kEnabled);
            // The flag lives in the record and the state in the control, so both are set to keep
            // them in step; a record without a control gets just the flag.
            if (button->button) button->button->Enable(enabled);
        }
        SetNamedLook(*presets, caption);
    }

    void DestroyWindow(YControl& window) override { DeletePresetsWindow(window); }

    void RebuildWindow(YControl& window) override {
        // A window of another type is ignored.
        if (auto* presets = dynamic_cast<YPresetsWindow*>(&window)) presets->RebuildTree();
    }

    // The order values rise from 156 for Presets to 161 for Create, and each button keeps its
    // value when others are left out. A positive showName also makes the Presets button show the
    // current preset's name.
    YCaptionButton* CreatePresetBar(YPresetManager& manager, YControl& parentWindow, int32_t showName,
                                    bool alternativePresetsClick, bool withRandom, bool withBrowse) override {
        manager.SetShowName(showName > 0);
        YPresetsButton& presets = AddButton<YPresetsButton>(
            manager, parentWindow, "Presets", kIconPresets, 156,
            "<name><img icon=presets /> Presets</name> button displays a window where you can load and "
            "manage "
            "available presets. Hold <control>Ctrl</control> when clicking to load a random preset instead.",
            alternativePresetsClick ? &YPresetManager::OnPresetsMenuClick : &YPresetManager::OnPresetsClick);
        presets.flags2 &= static_cast<uint8_t>(~YCaptionButton::kUpperCase);
        manager.SetPresetsButton(&presets);
        if (showName > 0) {
            const YPresetManager& m = manager;
            const YString& current = m.GetCurrentPreset().first;
            // With no current preset the name is empty, and the manager's default caption stands
            // in for it.
            SetNamedLook(presets, current.IsEmpty() ? m.GetDefaultCaption() : current);
            presets.maxClientWidth = 320;
            presets.layoutRatioX = 100;
        }
        // Follows the last button added, since the space after the group belongs behind whichever
        // one ends it. With browse and random but no name that is Random; with every option off it
        // stays Presets.
        YCaptionButton* last = &presets;
        if (withBrowse) {
            AddButton(manager, parentWindow, "Previous", kIconLeftTriangle, 157,
                      "<name><img icon=lefttriangle> Left arrow</name> button loads the previous preset.",
                      &YPresetManager::OnPreviousClick);
            last =
                &AddButton(manager, parentWindow, "Next", kIconRightTriangle, 158,
                           "<name><img icon=righttriangle> Right arrow</name> button loads the next preset.",
                           &YPresetManager::OnNextClick);
        }
        if (withRandom)
            last = &AddButton(manager, parentWindow, "Random", kIconRandomize, 159,
                              "<name><img icon=randomize> Randomize</name> button loads a random preset.",
                              &YPresetManager::OnRandomClick);
        // Save and Create need both the browse buttons and the shown name, and Save also needs the
        // secret features. Create is added after Save, so it ends the group either way.
        if (withBrowse && showName > 0) {
            if (GetPresetSecretFeatures())
                last = &AddButton(manager, parentWindow, "Save", kIconSave, 160,
                                  "<name><img icon=save> Save</name> button replaces the current preset.",
                                  &YPresetManager::OnSaveClick);
            last = &AddButton(manager, parentWindow, "Create", kIconAdd, 161, nullptr,
                              &YPresetManager::OnCreateClick);
        }
        EndGroup(*last);
        return &presets;
    }

    // Both buttons carry order 165, so the order value does not separate them; Copy is added first
    // and Paste closes the group.
    void CreateClipboardButtons(YPresetManager& manager, YControl& parentWindow) override {
        AddButton(manager, parentWindow, "Copy", kIconClipboardCopy, 165,
                  "<name><img icon=clipboardcopy> Copy</name> button copies the settings onto the system "
                  "clipboard.",
                  &YPresetManager::OnCopyClick);
        YCaptionButton& paste = AddButton(manager, parentWindow, "Paste", kIconClipboardPaste, 165,
                                          "<name><img icon=clipboardpaste> Paste</name> button loads the "
                                          "settings from the system clipboard.",
                                          &YPresetManager::OnPasteClick);
        EndGroup(paste);
    }

    YCaptionButton* CreateRandomButton(YPresetManager& manager, YControl& parentWindow, bool withCaption,
                                       bool connect) override {
        YSharedText caption = withCaption ? YSharedText("Random", 24) : IconCaption(kIconRandomize);
        // Built without AddButton because the caption can be a word instead of an icon. The spacer
        // flag is set before the button joins the window, so no extra layout is requested as in
        // EndGroup.
        auto* button = new YPresetBarButton(manager, YString("Random"), caption);
        manager.GetBarControls().push_back(button);
        // Without connect the click does nothing until the caller adds a handler to the returned
        // button.
        if (connect) Connect(*button, parentWindow, &YPresetManager::OnRandomizerClick);
        button->order = 166;
        button->helpText = YString("<name><img icon=randomize> Random</name> button generates random "
                                   "settings using the existing presets.");
        button->flags2 |= YCaptionButton::kSpacerAfter;
        parentWindow.AddCaptionButton(button);
        return button;
    }

    int64_t RunPresetsMenu(YPresetManager& manager, YControl* parentWindow, const std::vector<YString>& captions,
                           bool withEdit) override {
        // Negative means dismissed to ShowPresetsMenu, so a missing parent ends like a menu closed
        // without a choice.
        if (!parentWindow) return -1;
        auto menu = std::make_unique<YPopupMenu>(parentWindow, YString());
        // A target that is also a caption target may rework each caption from the preset's full
        // content; with any other target, or none, the captions are shown as plain text.
        auto* dressing = dynamic_cast<YPresetCaptionTarget*>(manager.GetTarget());
        for (size_t i = 0; i < captions.size(); ++i) {
            if (!dressing) {
                menu->AddItem(new YMenuItem(captions[i], -1, static_cast<int64_t>(i), false));
                continue;
            }
            YXMLItem content;
            // The row index serves as the root position, which holds because CollectMenuCaptions
            // adds one caption per root preset in document order. GetRootPreset throws if the
            // document has fewer presets than captions.
            GetRootPresetContent(manager, static_cast<int32_t>(i), content);
            YSharedText caption(captions[i], 1);
            dressing->GetPresetCaption(content, caption, parentWindow);
            menu->AddItem(new YMenuItem(caption, static_cast<int64_t>(i)));
        }
        // The values 100000 to 100002 are the ones ShowPresetsMenu compares with; they must match
        // its row constants.
        menu->AddItem(new YMenuItem(YString("Add"), YString("Creates a new preset using current settings."),
                                    kIconAdd, 100000));
        menu->AddItem(new YMenuItem(YString("Presets"), YString("Displays a full presets window."),
                                    kIconPresets, 100001));
        if (withEdit)
            menu->AddItem(new YMenuItem(YString("Edit"), YString("Displays an editor for current settings."),
                                        kIconEdit, 100002));
        // Taken before the modal loop, since the parent may be destroyed while the menu is open.
        // An expired token turns the outcome into a dismissal, so the manager does not go on to
        // act with a window that no longer exists.
        const std::weak_ptr<char> alive = parentWindow->GetAliveToken();
        const int32_t result = menu->ExecuteModal();
        if (alive.expired()) return -1;
        // A row counts only when the menu closed with OK; any other end answers -1, even if a row
        // was marked as chosen.
        return result == YControl::kModalOk && menu->GetChosenRow() ? menu->GetChosenRow()->value : -1;
    }

    std::unique_ptr<YPresetProgress> OpenProgress(YControl* parentWindow, const YString& title,
                                                  int32_t steps) override {
        return std::make_unique<YPresetProgressWindow>(parentWindow, title, steps);
    }

    void BeginBusyCursor() override {
        if (YWindows* windows = GetWindows()) windows->BeginBusyCursor();
    }

    void EndBusyCursor(YControl* window) override {
        if (YWindows* windows = GetWindows()) windows->EndBusyCursor();
        // The cursor is refreshed for the given window when that has a system window; a null
        // window skips this step.
        if (window && window->GetWindow()) YControl::UpdateCursor(window->GetWindow());
    }

    void ShowPresetsWindow(YPresetManager& manager, YControl* parentWindow, bool flag) override {
        // The opener is empty until one is registered, and the request is then dropped silently.
        if (const YPresetsWindowOpener& opener = Opener()) opener(manager, parentWindow, flag);
    }
};

// The slots hold plain pointers, so the objects behind them are static and outlast any install or
// removal.
YPresetGUIServices& Services() {
    static YPresetGUIServices services;
    return services;
}

YSystemClipboardText& SystemClipboard() {
    static YSystemClipboardText clipboard;
    return clipboard;
}

} // namespace

// The alive token is taken along with the pointer, because the manager may be destroyed before the
// button.
YPresetBarButton::YPresetBarButton(YPresetManager& manager, const YString& name, const YSharedText& caption)
    : YCaptionButton(name, caption, false), m_manager(&manager), m_alive(manager.GetAliveToken()) {}

// Takes the button off the manager's list so that a later UpdatePresetBar does not follow a
// dangling pointer. If the manager has already gone, there is no list left to correct.
YPresetBarButton::~YPresetBarButton() {
    YPresetManager* manager = GetManager();
    if (!manager) return;
    std::vector<YCaptionButton*>& list = manager->GetBarControls();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

YPresetsButton::~YPresetsButton() {
    // Only the button the manager currently holds reports its end; an older one that has since
    // been replaced must not disturb its successor. This runs before the base destructor, while
    // the manager pointer and token still exist.
    if (YPresetManager* manager = GetManager())
        if (manager->GetPresetsButton() == this) manager->OnPresetsButtonDestroyed();
}

void SetPresetsWindowOpener(YPresetsWindowOpener opener) { Opener() = std::move(opener); }
const YPresetsWindowOpener& GetPresetsWindowOpener() { return Opener(); }

// Passing false puts null in the clipboard slot, which selects the in-memory clipboard, so copy
// and paste then stay inside the program.
void InstallPresetControls(bool systemClipboard) {
    SetPresetControlServices(&Services());
    InstallPresetsWindow();
    SetClipboardText(systemClipboard ? &SystemClipboard() : nullptr);
}

// Empties both slots and destroys nothing, so the controls can be installed again later.
void RemovePresetControls() {
    SetPresetControlServices(nullptr);
    SetClipboardText(nullptr);
}
