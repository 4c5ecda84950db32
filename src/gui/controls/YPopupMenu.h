#pragma once

#include "gui/controls/YListBox.h"
#include "gui/controls/YMenuItem.h"

#include <cstdint>

class YMenuBar;

// The message a menu sends to its owner (a menu bar) when it ends: otherWindow is the root menu,
// key the result (1 chosen, 2 cancelled).
constexpr int32_t kMessageMenuClosed = 21;

// A list in a top-level window of its own whose rows are menu rows: the base of pop-up menus and
// drop-down lists. Menus chain through their open submenus; the root of a chain (reached through
// the parent links) holds the chosen row and the result.
class YPopupList : public YListBox {
public:
    // Standard icon 1, the right-pointing arrow beside rows with a submenu.
    static constexpr int32_t kArrowIcon = 1;

    YPopupList(YControl* owner, const YString& name);
    ~YPopupList() override;

    // The menu rows; null only when an owner replaced the model by one of another kind.
    YMenuListModel* GetMenuModel() const { return dynamic_cast<YMenuListModel*>(GetModel()); }
    YMenuItem* GetMenuItem(int32_t index) const;
    void AddItem(YMenuItem* item);

    YPopupList* GetRoot();
    YPopupList* GetOpenSubmenu() const { return m_openSubmenu; }
    YPopupList* GetParentMenu() const { return m_parentMenu; }
    YControl* GetMenuOwner() const { return m_menuOwner; }
    void SetMenuOwner(YControl* owner) { m_menuOwner = owner; }
    YMenuItem* GetChosenRow() const { return m_chosenRow; }
    int64_t GetResult() const { return m_result; }
    // Ready to be shown again: no choice, no open submenu, no parent; the owner is kept or set.
    void ResetChoice(YControl* owner);

    // Opens the child beside the row (null only closes the open chain).
    void OpenSubmenu(YPopupList* child, int32_t row);
    // Opens the row's submenu when the row is enabled; a disabled row only closes the open chain.
    void OpenRowSubmenu(int32_t row);
    // Hides and unlinks every menu of the open chain below this one.
    void CloseOpenChain();
    // Chooses the current row: a submenu row opens its submenu, an enabled row ends the chain with 1.
    void ChooseSelected();
    // Ends the whole chain without a choice (result -1, code 2).
    void CancelChain();
    // The owner notification of a lost activation: the chain is cancelled unless the window that
    // took the activation belongs to it or a menu bar decides.
    void CloseOnDeactivation(YControl* activated);

    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint point) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    void DrawItemText(YDrawer& drawer, const YSharedText& caption, const YRect& rect, uint8_t state,
                      int32_t index) override;
    void OnItemClicked(YControlMessage& message, int32_t index) override;
    // Opened at the mouse pointer, sized and kept inside the work area: 1 when a row was chosen,
    // 2 otherwise.
    int32_t ExecuteModal() override;
    void ShowModeless() override;
    // The same at a point of a control (in the control's coordinates).
    int32_t ExecuteAt(YControl& control, YPoint point);
    void ShowModelessAt(YControl& control, YPoint point);
    // Sizes the window to its rows and moves it to the screen point, inside the work area.
    void PlaceAt(YPoint screen);

    uint8_t spareFlags = 0;
    int32_t arrowSpacing = 12;
    // Bit 0: one column with the rows' natural sizes.
    uint8_t layoutFlags = 0;
    bool HasSubmenus() const { return m_hasSubmenus != 0; }
    int32_t GetLastRowHeight() const { return m_rowHeight; }

protected:
    void EndChain(int32_t code);
    int32_t RunAt(YPoint screen);
    void ShowAt(YPoint screen);
    void OnSelectionChanged(YNotifyEventArgs& args);
    int32_t ArrowWidth();
    int32_t CurrentIndex() const { return GetSelected(); }

    YMenuItem* m_chosenRow = nullptr;
    int64_t m_result = -1;
    uint8_t m_hasSubmenus = 0;
    YPopupList* m_openSubmenu = nullptr;
    YPopupList* m_parentMenu = nullptr;
    YControl* m_menuOwner = nullptr;
    std::weak_ptr<char> m_menuOwnerAlive;
};

// The context and drop-down menu of every control: menu rows, separators, submenus, and menus read
// from GUI descriptions.
class YPopupMenu : public YPopupList {
public:
    YPopupMenu(YControl* owner, const YString& name);

    // A disabled separator row, only after a row.
    void AddSeparator();
    // "item"s with "text", "icon" and "id"; nested "item"s make owned submenus.
    void LoadDescription(const YXMLItem& item) override;
};

// Connects the pop-up menu to the control base's context menu: the items are shown as a menu at
// the pointer and the chosen index answered.
void InstallPopupContextMenus();
// The context menu of the control base, the edit's menu and the tab list of a scrolling tab set,
// each shown as a pop-up menu at the pointer.
void InstallPopupMenuPresenters();
