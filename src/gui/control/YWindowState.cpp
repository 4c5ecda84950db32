// Window state: position, size and maximised state of a window and the state of its named
// children, kept per window in "Window_{name}.winstate" in the user's data folder.

#include "gui/control/ControlText.h"
#include "gui/control/YControl.h"

#include "core/YException.h"
#include "core/text/YStringArray.h"
#include "gui/control/WindowBackEnd.h"
#include "gui/control/YStyleBase.h"
#include "gui/window/YWin32WindowSystem.h"
#include "system/module/YModule.h"
#include "system/files/YFile.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include <cmath>

namespace {
YString PairText(int32_t a, int32_t b) {
    return JoinText({YString::FromInteger(a), YString(","), YString::FromInteger(b)});
}

// "a,b" into the pair; false (pair untouched) for anything else.
bool ReadPair(const YXMLItem& item, const char* key, int32_t& a, int32_t& b) {
    const YXMLAttributeNode* node = item.FindAttribute(YHashedString(YString::FromCString(key)));
    if (!node) return false;
    YString text;
    text = node->GetValue();
    YStringArray parts;
    text.Split(YString(","), parts);
    if (parts.GetCount() != 2) return false;
    int32_t countA = 0;
    int32_t countB = 0;
    const int64_t first = parts[0].ToInteger(10, &countA);
    const int64_t second = parts[1].ToInteger(10, &countB);
    if (countA != parts[0].GetLength() || countB != parts[1].GetLength() || countA == 0 || countB == 0)
        return false;
    if (first < -1000000 || first > 1000000 || second < -1000000 || second > 1000000) return false;
    a = static_cast<int32_t>(first);
    b = static_cast<int32_t>(second);
    return true;
}

YVariant TextValue(const YString& text) {
    YVariant value;
    value.SetText(text);
    return value;
}

int32_t Scale(int32_t value, double factor) { return static_cast<int32_t>(std::lround(value * factor)); }
} // namespace

bool YControl::SaveWindowState(YXMLItem& item) {
    bool saved = false;
    if (IsTopLevel()) {
        saved = true;
        const double scale = GetStyle().GetScaleFactor();
        if (saveWindowPos)
            item.SetAttribute(YHashedString(YString("WindowPos")),
                              TextValue(PairText(m_screenPosition.x, m_screenPosition.y)));
        if (saveWindowSize)
            item.SetAttribute(
                YHashedString(YString("WindowSize")),
                TextValue(PairText(Scale(m_size.width, 1.0 / scale), Scale(m_size.height, 1.0 / scale))));
        YWin32WindowSystem* backEnd = WindowBackEnd();
        YVariant maximized;
        maximized.SetInt32(backEnd && m_hasNativeWindow && backEnd->IsWindowMaximized(this) ? 1 : 0);
        item.SetAttribute(YHashedString(YString("maximized")), maximized);
    }
    // A control with an item of its own keeps its collapsed state there.
    if (collapsable && (IsTopLevel() || enableSaveState)) {
        YVariant collapsed;
        collapsed.SetInt32(m_collapsed.value ? 1 : 0);
        item.SetAttribute(YHashedString(YString("collapsed")), collapsed);
        saved = true;
    }
    if (!saveSubControlState) return saved;
    for (YControl* child : m_children) {
        if (child->m_name.IsEmpty()) continue;
        if (child->enableSaveState)
            saved = child->SaveWindowState(item.GetOrAddSubItem(child->m_name)) || saved;
        else
            saved = child->SaveWindowState(item) || saved;
    }
    return saved;
}

void YControl::LoadWindowState(const YXMLItem& item) {
    if (IsTopLevel()) {
        int32_t x = 0;
        int32_t y = 0;
        if (saveWindowPos && ReadPair(item, "WindowPos", x, y)) m_screenPosition = {x, y};
        const double scale = GetStyle().GetScaleFactor();
        // Only what the user can resize is taken back: a fixed window keeps the size its layout
        // gives it, whatever its content was when it was saved.
        if (saveWindowSize && ReadPair(item, "WindowSize", x, y) && x > 0 && y > 0) {
            if (resizableX) m_size.width = Scale(x, scale);
            if (resizableY) m_size.height = Scale(y, scale);
        }
        if (const YXMLAttributeNode* maximized = item.FindAttribute(YHashedString(YString("maximized"))))
            m_maximizeOnShow = maximized->GetValue().ToInt32() != 0;
    }
    if (collapsable && (IsTopLevel() || enableSaveState))
        if (const YXMLAttributeNode* collapsed = item.FindAttribute(YHashedString(YString("collapsed"))))
            SetCollapsed({collapsed->GetValue().ToInt32() != 0, nullptr, true});
    if (saveSubControlState) LoadChildrenState(item);
    if (IsTopLevel()) m_notifyEvents[kOnStateChange].Fire(*this);
}

void YControl::LoadChildrenState(const YXMLItem& item) {
    for (YControl* child : m_children) {
        if (child->m_name.IsEmpty() || !child->loadsStateWithWindow) continue;
        if (!child->enableSaveState) {
            child->LoadWindowState(item);
            continue;
        }
        if (const YXMLItem* sub = item.FindSubItem(child->m_name))
            child->LoadWindowState(*sub);
        else
            child->ResetState();
    }
}

void YControl::ResetState() {
    for (YControl* child : m_children) child->ResetState();
}

YString YControl::GetWindowStatePath() const {
    return JoinText(
        {YModule::GetSpecialFolder(YModule::kUserData), YString("/Window_"), m_name, YString(".winstate")});
}

bool YControl::LoadWindowStateFile() {
    m_stateLoaded = true;
    YXMLItem item;
    try {
        const YString path = GetWindowStatePath();
        // A window that has never been closed has no file yet: asked first, so that its first
        // start goes without the error a load of the missing file would raise.
        if (!YFile::IsFile(path)) return false;
        item.LoadFromFile(path);
    } catch (const YException&) {
        // A missing or damaged file leaves the defaults; the next save replaces it.
        return false;
    }
    if (item.GetName().CompareNoCase(YString("WindowState")) != 0) return false;
    LoadWindowState(item);
    // The monitor the place was saved on may be gone: the window is kept on the work area of the
    // nearest one, within reach.
    if (IsTopLevel() && saveWindowPos) MoveWindowOnScreen(m_screenPosition);
    return true;
}

void YControl::SaveWindowStateFile() {
    YXMLItem item(YString("WindowState"));
    SaveWindowState(item);
    YFile::CreatePath(YModule::GetSpecialFolder(YModule::kUserData));
    // The file is replaced only once the whole document is written.
    item.SaveToFile(GetWindowStatePath(), false);
}

void YControl::AutoSaveWindowState() {
    if (!autoSaveState || !m_shown || !IsTopLevel() || m_name.IsEmpty()) return;
    if (autoSaveAcceptedOnly && m_modalResult != kModalNone && m_modalResult != kModalOk) return;
    try {
        SaveWindowStateFile();
    } catch (const YException&) {
        // A state that cannot be written leaves the old file; the window still goes.
    }
}

void YControl::LoadStateOnFirstShow() {
    if (m_stateLoaded) return;
    m_stateLoaded = true;
    if (!autoSaveState || !IsTopLevel() || m_name.IsEmpty()) return;
    if (!LoadWindowStateFile()) return;
    // The restored size is measured against the content before the window goes on screen.
    if (m_laidOut || m_hasNativeWindow) LayoutWindow();
    YWin32WindowSystem* backEnd = WindowBackEnd();
    if (backEnd && m_hasNativeWindow)
        backEnd->SetWindowRectangle(this, {m_screenPosition.x, m_screenPosition.y,
                                           m_screenPosition.x + m_size.width - 1,
                                           m_screenPosition.y + m_size.height - 1});
    // Kept on the work area again at the size the layout gave it.
    if (saveWindowPos) MoveWindowOnScreen(m_screenPosition);
}
