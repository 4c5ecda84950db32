// The preset bar's handlers and the list operations behind its buttons: step to the previous or
// next preset of the flat list, draw one at random, replace the current preset, create a preset
// under a given name and add one through the target's name prompt.

#include "core/YException.h"
#include "core/text/YStringArray.h"
#include "core/values/YRandomState.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetServices.h"
#include "presets/target/YPresetTarget.h"
#include "presets/YRandomPresetName.h"

using namespace presetkeys;

namespace {

// The bit of the input state that makes OnPresetsClick load a random preset instead of opening the
// window.
constexpr uint8_t kCtrl = 0x10;

bool IsAsciiLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool IsAsciiUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Without a parent window or control services the state is 0, so a click counts as one without
// modifiers.
uint8_t InputState(YControl* parentWindow) {
    YPresetControlServices* services = GetPresetControlServices();
    return parentWindow && services ? services->GetInputState(*parentWindow) : 0;
}

} // namespace

// Trims the text, raises a first ASCII letter and lowers the other ASCII capitals, unless the name
// already looks mixed. The first ASCII letter or digit after the first character decides: in "bASS
// LINE" it is "A", which gives "Bass line"; in "my Pad" it is "y", so the rest is kept and the
// result is "My Pad". Letters outside ASCII pass unchanged.
YString NormalizePresetName(const YString& text) {
    YString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    const int32_t length = trimmed.GetLength();
    if (length == 0) return trimmed;
    int32_t firstAlnum = -1;
    for (int32_t i = 1; i < length; ++i) {
        const char16_t c = trimmed.GetAt(i);
        if (IsAsciiLower(c) || IsAsciiUpper(c) || IsAsciiDigit(c)) {
            firstAlnum = i;
            break;
        }
    }
    // A digit does not keep the rest: "808 Kick" becomes "808 kick".
    const bool keepRest = firstAlnum >= 0 && IsAsciiLower(trimmed.GetAt(firstAlnum));
    YString out;
    for (int32_t i = 0; i < length; ++i) {
        char16_t c = trimmed.GetAt(i);
        if (i == 0 && IsAsciiLower(c)) c = static_cast<char16_t>(c - u'a' + u'A');
        if (i > 0 && !keepRest && IsAsciiUpper(c)) c = static_cast<char16_t>(c - u'A' + u'a');
        out.Append(c);
    }
    return out;
}

// --- The bar through the GUI library ---

YCaptionButton* YPresetManager::CreatePresetBar(YControl& parentWindow, int32_t showName,
                                                bool alternativePresetsClick, bool withRandom,
                                                bool withBrowse) {
    YPresetControlServices* services = GetPresetControlServices();
    if (!services) return nullptr;
    return services->CreatePresetBar(*this, parentWindow, showName, alternativePresetsClick, withRandom,
                                     withBrowse);
}

void YPresetManager::CreateClipboardButtons(YControl& parentWindow) {
    if (YPresetControlServices* services = GetPresetControlServices())
        services->CreateClipboardButtons(*this, parentWindow);
}

YCaptionButton* YPresetManager::CreateRandomButton(YControl& parentWindow, bool withCaption, bool connect) {
    YPresetControlServices* services = GetPresetControlServices();
    return services ? services->CreateRandomButton(*this, parentWindow, withCaption, connect) : nullptr;
}

void YPresetManager::OnPresetsButtonDestroyed() {
    m_presetsButton = nullptr;
    // Swapping with an empty vector gives back the storage as well. The buttons are not deleted
    // here; the manager just forgets its pointers to them.
    std::vector<YCaptionButton*>().swap(m_barControls);
}

void YPresetManager::ShowPresetsWindow(YControl* parentWindow, bool flag) {
    if (YPresetControlServices* services = GetPresetControlServices())
        services->ShowPresetsWindow(*this, parentWindow, flag);
}

// --- Handlers ---

int32_t YPresetManager::OnPresetsMenuClick(YControl* parentWindow) {
    if (!HasType()) return 0;
    // A result other than 0 from the menu leads on to the presets window.
    if (ShowPresetsMenu(parentWindow, false) != 0) ShowPresetsWindow(parentWindow, false);
    return 0;
}

int32_t YPresetManager::OnPresetsClick(YControl* parentWindow) {
    if (!HasType()) return 0;
    if (InputState(parentWindow) & kCtrl)
        LoadRandomPreset(parentWindow);
    else
        ShowPresetsWindow(parentWindow, false);
    return 0;
}

int32_t YPresetManager::OnPreviousClick(YControl* parentWindow) {
    LoadAdjacentPreset(parentWindow, -1);
    return 0;
}

int32_t YPresetManager::OnNextClick(YControl* parentWindow) {
    LoadAdjacentPreset(parentWindow, 1);
    return 0;
}

int32_t YPresetManager::OnRandomClick(YControl* parentWindow) {
    LoadRandomPreset(parentWindow);
    return 0;
}

int32_t YPresetManager::OnSaveClick(YControl* parentWindow) {
    // The failure goes on to the event dispatch, which reports it.
    ReplaceCurrentPreset(parentWindow, false);
    return 0;
}

int32_t YPresetManager::OnCreateClick(YControl* parentWindow) {
    if (!HasType()) return 0;
    try {
        // The name is used whole, without making folders from it, and the document is saved at
        // once. Unlike OnSaveClick, this handler shows a failure itself.
        CreatePreset(parentWindow, RandomPresetName(), false, true);
    } catch (const YException& e) {
        ShowErrorMessage(parentWindow, e.GetMessage(), YString());
    }
    return 0;
}

int32_t YPresetManager::OnCopyClick(YControl* parentWindow) {
    ClipboardCopy(parentWindow);
    return 0;
}

int32_t YPresetManager::OnPasteClick(YControl* parentWindow) {
    ClipboardPaste(parentWindow);
    return 0;
}

int32_t YPresetManager::OnRandomizerClick(YControl*) { return RunRandomizer(); }

// --- List operations ---

bool YPresetManager::LoadAdjacentPreset(YControl* parentWindow, int32_t step) {
    if (!HasType()) return false;
    LoadPresets();
    YPresetList list;
    CollectPresets(m_document, list, true);
    if (list.empty()) return false;
    const int64_t count = static_cast<int64_t>(list.size());
    // With no current preset this is -1, so a step of 1 gives 0 and loads the first preset.
    const int64_t current = FindPresetIndex(m_document, list, m_currentPreset.second);
    int64_t n = current + step;
    // Wraps backwards by adding whole rounds of the list: with 5 presets, stepping back from the
    // first gives -1, then 499, and 499 % 5 = 4 is the last one. A step too large for 100 rounds
    // ends at the first preset.
    if (n < 0) {
        n += 100 * count;
        if (n <= 0) n = 0;
    }
    YXMLItem& preset = *list[static_cast<size_t>(n % count)];
    // Applied before it is made current, so an exception from ApplyPreset leaves the current
    // preset as it was.
    ApplyPreset(preset, parentWindow);
    MakeCurrent(preset);
    ClosePresetsWindow();
    return true;
}

bool YPresetManager::LoadRandomPreset(YControl* parentWindow) {
    if (!HasType()) return false;
    LoadPresets();
    YPresetList list;
    CollectPresets(m_document, list, true);
    if (list.empty()) return false;
    const uint32_t count = static_cast<uint32_t>(list.size());
    size_t chosen = 0;
    // Draws again while the choice is the current preset, compared by path without case. The limit
    // of ten ends the loop when the list has a single preset, which is then loaded again.
    for (int32_t draw = 0; draw < 10; ++draw) {
        chosen = GetRandomState().Draw() % count;
        if (GetPresetPath(*list[chosen], list).CompareNoCase(m_currentPreset.second) != 0) break;
    }
    YXMLItem& preset = *list[chosen];
    ApplyPreset(preset, parentWindow);
    MakeCurrent(preset);
    // Raised after MakeCurrent, so that handlers find the new preset as the current one.
    OnRandomPresetLoaded.ExecuteImmediately(YNotifyEventArgs{nullptr, this, 0});
    ClosePresetsWindow();
    return true;
}

bool YPresetManager::ReplaceCurrentPreset(YControl* parentWindow, bool normalizeName) {
    if (!HasType()) return false;
    LoadPresets();
    YPresetList list;
    // Collected without skipping, unlike for stepping and random choice, so a current preset
    // inside the randomizer folders is found too.
    CollectPresets(m_document, list, false);
    if (list.empty()) return false;
    const int32_t index = FindPresetIndex(m_document, list, m_currentPreset.second);
    if (index < 0) throw YException("No preset is selected.");
    YXMLItem& preset = *list[static_cast<size_t>(index)];
    // Sub-items and value are emptied before the target fills the item again, while the other
    // attributes, the name among them, stay. The compressed mark has to go as well: with it
    // ExpandPreset would read the new content as a packed stream.
    preset.RemoveAllSubItems();
    preset.GetValue() = TextValue(YString());
    preset.RemoveAttribute(kCompressed);
    if (m_target)
        m_target->SavePreset(preset, static_cast<int32_t>(list.size()), parentWindow, true, YString());
    if (normalizeName) {
        if (const YXMLAttributeNode* name = preset.FindAttribute(kName)) {
            const YString normalized = NormalizePresetName(name->GetValue().ToText());
            preset.SetAttribute(kName, TextValue(normalized));
        }
    }
    SavePresets();
    return true;
}

YString YPresetManager::CreatePreset(YControl* parentWindow, const YString& name, bool foldersFromName,
                                     bool save) {
    if (!HasType()) return name;
    LoadPresets();
    YXMLItem* folder = &m_document;
    YString used = name;
    if (foldersFromName) {
        // "Bass/Deep/Sub" puts the preset "Sub" into the folder "Deep" inside "Bass". Folders that
        // exist are used again, missing ones are added on the way down.
        YStringArray pieces;
        name.SplitKeepEmpty(u'/', pieces, YString());
        if (pieces.IsEmpty()) throw YException("Cannot create a preset without any name.");
        for (int32_t i = 0; i + 1 < pieces.GetCount(); ++i)
            folder = &folder->GetOrAddSubItemWithAttribute(kDirectory, kFolderName, TextValue(pieces[i]));
        used = pieces[pieces.GetCount() - 1];
    }
    YXMLItem& preset = folder->AppendSubItem(YString(kPreset));
    const bool saved = m_target && m_target->SavePreset(preset, 0, parentWindow, true, used);
    if (saved) {
        // Set after the target has filled the item, so this name wins over one the target may have
        // written. Without save the preset stays in memory until a later SavePresets.
        preset.SetAttribute(kName, TextValue(used));
        if (save) SavePresets();
    }
    return used;
}

void YPresetManager::AddPreset(YControl* parentWindow, const YString& proposedName) {
    if (!HasType()) return;
    LoadPresets();
    // Appended before the target is asked, because SavePreset fills an item that already stands in
    // the tree. Without a target the item is taken out again, just as after a declined prompt.
    YXMLItem& preset = m_document.AppendSubItem(YString(kPreset));
    if (m_target && m_target->SavePreset(preset, 0, parentWindow, false, proposedName))
        SavePresets();
    else
        // A declined prompt stores nothing, not even at the next save.
        m_document.RemoveSubItem(&preset, false);
}
