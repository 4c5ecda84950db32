#pragma once

#include "gui/control/YControl.h"
#include "gui/controls/YListItem.h"
#include "system/events/YEvent.h"

#include <cstdint>
#include <vector>

class YGUITypeRegistry;
class YPopupMenu;

// One title of a menu bar: its caption and the drop-down menu it opens, or none (then a click on
// the title is a command of its own and fires the clicked event, {owner, the title, 0}).
class YMenuBarItem : public YEventTarget {
public:
    static constexpr uint8_t kOwnsMenu = 0x01;
    static constexpr uint8_t kEnabled = 0x02;
    // The tag under which a menu keeps the link back to its title.
    static constexpr int32_t kLinkTag = MakeTag("YbIC");

    YMenuBarItem(const YSharedText& caption, YPopupMenu* menu, bool ownsMenu, bool enabled);
    ~YMenuBarItem() override;

    YSharedText& GetCaption() { return m_caption; }
    // Null once the menu is gone, even when the title did not own it.
    YPopupMenu* GetMenu() const { return m_menu; }
    bool IsEnabled() const { return (flags & kEnabled) != 0; }
    YNotifyEvent& GetClickedEvent() { return m_clickedEvent; }

    uint8_t flags = 0;
    YListUserData userData;
    int32_t measuredWidth = 0;
    int32_t measuredHeight = 0;

private:
    friend class YMenuBarLink;
    YSharedText m_caption;
    YPopupMenu* m_menu = nullptr;
    YNotifyEvent m_clickedEvent;
};

// A horizontal row of titles. A title opens its menu below itself; once a click (or Enter) has put
// the bar into menu mode, menus follow the highlight from title to title, and Left and Right move
// it, also from inside an open menu.
class YMenuBar : public YControl {
public:
    static constexpr int32_t kMetricLeftSize = 15;
    static constexpr int32_t kMetricRightSize = 16;
    static constexpr int32_t kMetricOverlapSize = 17;

    YMenuBar(YControl* parent, const YString& name);
    ~YMenuBar() override;

    // Takes the title.
    void AddTitle(YMenuBarItem* title);
    int32_t GetTitleCount() const { return static_cast<int32_t>(m_titles.size()); }
    YMenuBarItem* GetTitle(int32_t index) const;
    int32_t GetHighlighted() const { return m_highlighted; }
    bool IsMenuMode() const { return m_menuMode != 0; }
    bool IsMenuOpen() const { return m_menuOpen; }
    // The chosen event: data[0] 0, data[1] the menu or null, data[2] the row or the title.
    YEvent32& GetChosenEvent() { return m_chosenEvent; }

    void MeasureTitles(int32_t height);
    void SetHighlighted(int32_t index);
    void OpenTitleMenu(int32_t index);
    int32_t TitleAt(YPoint point);
    // The title's columns: left(i) and right(i) in control coordinates.
    void GetTitleSpan(int32_t index, int32_t& left, int32_t& right);
    YRect GetContentRect() const;

    // "item"s: a caption, and nested "item"s for the title's menu.
    void LoadDescription(const YXMLItem& item) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    void Actualise() override { Invalidate(); }
    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint point) override;
    virtual void PaintTitleCaption(YDrawer& drawer, int32_t index, const YRect& rect, uint8_t state);
    // Re-measures the titles for the current height after a style change.
    void OnStyleChanged() override;

private:
    void CloseHighlightedMenu();
    void PostChosen(YPopupMenu* menu, void* rowOrTitle);
    int32_t Metric(int32_t index) const;

    std::vector<YMenuBarItem*> m_titles;
    int32_t m_highlighted = -1;
    uint8_t m_menuMode = 0;
    bool m_menuOpen = false;
    YEvent32 m_chosenEvent;
};

// Registers "menubar" and connects the pop-up menu to the control base's context menu.
void RegisterMenuControls(YGUITypeRegistry& registry);
