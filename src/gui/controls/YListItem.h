#pragma once

#include "core/containers/YTaggedEntryTable.h"
#include "core/text/YString.h"
#include "core/values/YColor.h"
#include "core/values/YRect.h"
#include "gui/drawing/text/YText.h"

#include <cstdint>
#include <memory>
#include <vector>

class YControl;
class YDrawer;
class YListBox;
class YXMLItem;

// One row of a list, a tree or a menu: five state bytes and the questions a list asks of its rows.
// The list owns its rows through its model and deletes them through the virtual destructor.
class YListItem {
public:
    // Bits of the packed state.
    static constexpr uint8_t kStateCheckMask = 0x03;
    static constexpr uint8_t kStateEnabled = 0x04;
    static constexpr uint8_t kStateSelected = 0x08;
    static constexpr uint8_t kStateFourth = 0x10;
    static constexpr uint8_t kStateHasCheckBox = 0x20;
    // The state byte of a row that is not there: enabled, nothing else.
    static constexpr uint8_t kStateOutside = kStateEnabled;

    YListItem() = default;
    YListItem(const YListItem&) = delete;
    YListItem& operator=(const YListItem&) = delete;
    virtual ~YListItem() = default;

    uint8_t GetStateFlags() const;
    bool GetHasCheckBox() const { return m_hasCheckBox != 0; }
    void SetHasCheckBox(bool has) { m_hasCheckBox = has ? 1 : 0; }
    int8_t GetCheck() const { return m_check; }
    void SetCheck(int8_t check) { m_check = check; }
    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }
    bool IsSelected() const { return m_selected != 0; }
    void SetSelected(bool selected) { m_selected = selected ? 1 : 0; }

    virtual bool CanMove() const { return true; }
    virtual bool CanDragOut() const { return true; }
    // The row's height when wrapped at the width; below 1, its height on one line.
    virtual int32_t MeasureHeight(YListBox& list, YDrawer& drawer, int32_t width, bool isCurrent);
    // A new reference to the caption.
    virtual YSharedText GetCaption() const = 0;
    // Colours of the row's own background and frame; false leaves the row to the style.
    virtual bool GetRowColors(YListBox& list, uint8_t state, const YRect& rect, YColor& fill, YColor& frame);
    // Paints the whole row itself; false lets the list paint it.
    virtual bool PaintRow(YListBox& list, YDrawer& drawer, const YRect& rect, uint8_t state, int32_t row);
    // Whether the row's text identifies it in saved control state.
    virtual bool HasText() const { return true; }
    virtual YString GetText() const;
    virtual bool OnLeftDown(YListBox& /*list*/) { return false; }
    virtual bool OnDoubleClick(YListBox& /*list*/) { return false; }
    virtual bool OnRightDown(YListBox& /*list*/) { return false; }
    // Order by text, case and accents ignored.
    virtual int32_t Compare(const YListItem& other) const;
    virtual int32_t CompareText(const YString& text) const;

private:
    int8_t m_check = 0;
    uint8_t m_enabled = 1;
    uint8_t m_selected = 0;
    uint8_t m_fourth = 0;
    uint8_t m_hasCheckBox = 1;
};

// An owned or plain value the creator of a row hangs on it: kind 1 a plain value, 2 an object.
struct YListUserData {
    YTaggedEntry entry;
    YListUserData() = default;
    YListUserData(const YListUserData&) = delete;
    YListUserData& operator=(const YListUserData&) = delete;
    ~YListUserData() { entry.Release(); }
    void SetValue(intptr_t value) {
        entry.Release();
        entry.kind = YTaggedEntry::kValue;
        entry.pointer = reinterpret_cast<void*>(value);
    }
    void SetObject(YSlotObject* object, bool owned) {
        entry.Release();
        entry.kind = YTaggedEntry::kObject;
        entry.pointer = object;
        entry.owned = owned ? 1 : 0;
    }
    intptr_t GetValue() const { return reinterpret_cast<intptr_t>(entry.pointer); }
};

// The ordinary row of a list box: a caption and what its creator hangs on it.
class YTextListItem : public YListItem {
public:
    // An empty single-line caption aligned left and centred vertically.
    YTextListItem();
    explicit YTextListItem(const YString& text);
    explicit YTextListItem(const YSharedText& caption);

    YSharedText GetCaption() const override { return m_caption; }
    void SetCaption(const YSharedText& caption) { m_caption = caption; }
    // Reads the caption and "check", "hascheckbox", "enabled" and "selected" of an "item".
    void LoadDescription(const YXMLItem& item);

    YListUserData userData;
    YListUserData secondUserData;
    YString text;

private:
    YSharedText m_caption;
};

// The source of a list's rows.
class YListModel {
public:
    YListModel() = default;
    YListModel(const YListModel&) = delete;
    YListModel& operator=(const YListModel&) = delete;
    virtual ~YListModel() = default;

    // Called before every refresh and every paint, with the caller's context (a drawer or null).
    virtual void Prepare(void* /*context*/) {}
    virtual int32_t GetCount() const = 0;
    virtual YListItem* GetItem(int32_t index) const = 0;
    virtual int32_t IndexOf(const YListItem* item) const;
    virtual bool CanGrab(int32_t index) const;
    virtual bool CanDragOut(int32_t index) const;
    // Takes the row out at from and puts it in at to (both clamped); answers to as passed.
    virtual int32_t MoveItem(int32_t from, int32_t to) = 0;
};

// The standard model: an array of rows, deleted with the model when it owns them.
class YPointerListModel : public YListModel {
public:
    explicit YPointerListModel(bool owned = true) : m_owned(owned) {}
    ~YPointerListModel() override;

    int32_t GetCount() const override { return static_cast<int32_t>(m_items.size()); }
    YListItem* GetItem(int32_t index) const override;
    int32_t MoveItem(int32_t from, int32_t to) override;

    // Takes the row (owned when the model owns its rows); answers its index.
    int32_t Add(YListItem* item);
    void Insert(int32_t index, YListItem* item);
    // Deletes (when owned) and removes the row; an index outside the rows does nothing.
    void RemoveAt(int32_t index);
    void Clear();
    bool IsOwned() const { return m_owned; }

private:
    std::vector<YListItem*> m_items;
    bool m_owned;
};

// A drawer bound to the control for measuring outside painting: the window painter's, or a
// software drawer without a target.
std::unique_ptr<YDrawer> CreateMeasuringDrawer(YControl& control);
