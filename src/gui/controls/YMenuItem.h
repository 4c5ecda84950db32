#pragma once

#include "core/containers/YTaggedEntryTable.h"
#include "core/text/YString.h"
#include "gui/controls/YListItem.h"
#include "system/events/YEvent.h"

#include <cstdint>
#include <vector>

class YPopupMenu;

// A row of a pop-up menu: a markup caption with an optional standard icon, the value that choosing
// it reports, an optional submenu opened beside it instead, and the event queued when it is
// chosen ({owner, the row, 0}).
class YMenuItem : public YEventTarget, public YListItem {
public:
    // The text (escaped; bold on request) beside the standard icon (none for -1).
    YMenuItem(const YString& text, int32_t icon, int64_t value, bool bold);
    // A bold title over its description at half alpha, beside the standard icon.
    YMenuItem(const YString& title, const YString& description, int32_t icon, int64_t value);
    // Takes the caption over (the source is left empty); no icon cell.
    YMenuItem(YSharedText& caption, int64_t value);
    ~YMenuItem() override;

    // The one-row table of an icon cell as wide as the widest standard icon and the text.
    static YString BuildIconMarkup(const YString& text, int32_t icon, bool bold);
    static YString BuildTitleMarkup(const YString& title, const YString& description, int32_t icon, bool bold);

    int32_t MeasureHeight(YListBox& list, YDrawer& drawer, int32_t width, bool isCurrent) override;
    YSharedText GetCaption() const override { return m_caption; }
    // Menu rows are not kept in window state and are never ordered by text.
    bool HasText() const override { return false; }
    YString GetText() const override { return {}; }
    int32_t Compare(const YListItem&) const override { return 0; }
    int32_t CompareText(const YString&) const override { return 0; }

    // The width the row needs on one line: its icon cell and its text, for captions whose markup
    // fills any width it is given; -1 when the caption measures itself.
    int32_t GetFittedWidth(YDrawer& drawer) const;
    // The text (and icon cell, -1 none) the row is measured by; a fixed width of 0 for lines.
    void SetFittedText(const YString& text, int32_t icon, bool bold, int32_t fixedWidth = -1);

    YNotifyEvent& GetClickEvent() { return m_clickEvent; }
    YTaggedEntryTable<8>& GetTaggedEntries() { return m_tagged; }
    // Gives the row a submenu (deleted with the row when owned); an owned submenu it had goes.
    void SetSubmenu(YPopupMenu* submenu, bool owned);
    YPopupMenu* GetSubmenu() const { return m_submenu; }
    bool OwnsSubmenu() const { return m_ownsSubmenu != 0; }

    int64_t value = 0;
    YListUserData attachment;

protected:
    YSharedText m_caption;

private:
    void PrepareCaption();

    YString m_fittedText;
    int32_t m_fittedIcon = -1;
    bool m_fittedBold = false;
    bool m_hasFitted = false;
    int32_t m_fixedWidth = -1;
    YPopupMenu* m_submenu = nullptr;
    uint8_t m_ownsSubmenu = 0;
    YNotifyEvent m_clickEvent;
    YTaggedEntryTable<8> m_tagged;
};

// A menu row whose caption is a plain text that it also keeps.
class YTextMenuItem : public YMenuItem {
public:
    explicit YTextMenuItem(const YString& text);
    ~YTextMenuItem() override;
    const YString& GetPayload() const { return m_text; }

private:
    YString m_text;
};

// The rows of a pop-up list: menu rows, deleted with the model when it owns them.
class YMenuListModel : public YListModel {
public:
    explicit YMenuListModel(bool owned = true) : m_owned(owned) {}
    ~YMenuListModel() override;

    int32_t GetCount() const override { return static_cast<int32_t>(m_items.size()); }
    YListItem* GetItem(int32_t index) const override { return GetMenuItem(index); }
    int32_t IndexOf(const YListItem* item) const override;
    int32_t MoveItem(int32_t from, int32_t to) override;

    YMenuItem* GetMenuItem(int32_t index) const;
    void Add(YMenuItem* item) { m_items.push_back(item); }
    void Clear();

private:
    std::vector<YMenuItem*> m_items;
    bool m_owned;
};
