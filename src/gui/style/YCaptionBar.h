#pragma once

// The caption bar of a control with a caption: a panel laid over the caption band that holds the
// text area of the caption and a row of buttons, the control's own caption buttons sorted by their
// order and then the standard Help, Collapse, Minimize, Maximize and Close. The control owns the bar
// through its "CCDE" attachment; the panel is a child control of the control.

#include "core/containers/YTaggedEntryTable.h"
#include "gui/control/YControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class YCaptionButton;
class YStyle;
struct YStyleCaption;

constexpr int32_t kCaptionBarTag = MakeTag("CCDE");
constexpr int32_t kCaptionButtonHolderTag = MakeTag("CSBC");

// The text area of the caption ("Dummy"): as wide as the caption in the caption font.
class YCaptionTextArea : public YControl {
public:
    YCaptionTextArea(YControl* panel, const YStyleCaption* caption);
    void GetContentSize(int32_t& width, int32_t& height) override;
    // A double click on the caption text is one on the caption panel.
    int32_t OnMessage(YControlMessage& message) override;

    const YStyleCaption* caption;
};

// The panel over the caption band ("CaptionPanel"); it places itself, not the control's layouts.
class YCaptionPanel : public YControl {
public:
    YCaptionPanel(YControl* control, const YStyleCaption* caption);
    // A double click on the caption collapses a collapsable window, else maximizes or restores it.
    void OnDoubleClickCaption();

    const YStyleCaption* caption;
    YCaptionTextArea* textArea = nullptr;
};

class YCaptionBar : public YSlotObject {
public:
    enum Standard : int32_t { kHelp, kCollapse, kMinimize, kMaximize, kClose, kStandardCount };

    YCaptionBar() = default;
    ~YCaptionBar() override;

    // The bar of a control, or null.
    static YCaptionBar* Find(YControl& control);
    // Builds the bar for a control that has a caption record, or rebuilds it; answers whether the
    // panel's visibility changed (true also when there is nothing to do for a control without one).
    static bool Prepare(YStyle& style, YControl& control, const YStyleCaption* caption);
    // Removes the bar, its panel and its buttons.
    static void Release(YControl& control);
    // Places the panel over the caption band at the control's current width.
    void PlacePanel(YControl& control);
    bool Update(YStyle& style, YControl& control);

    YCaptionPanel* GetPanel() const { return m_panelAlive.expired() ? nullptr : m_panel; }
    YCaptionTextArea* GetTextArea() const;
    YControl* GetStandardButton(int32_t which) const;
    int32_t GetCount() const { return m_count; }

private:
    struct Placed {
        YControl* button;
        std::weak_ptr<char> alive;
        YControl* spacer = nullptr;
    };
    using Connection = YControlCallbacks::Handler;
    // Shows (making it when needed) or hides one button; true when it was made now.
    bool UpdateButton(YControl*& member, bool show, const YString& name, const YSharedText& caption,
                      YControl& control, Connection click, bool rightClick, bool spacer, YCaptionButton* record);
    Placed* FindPlaced(YControl* button);

    YCaptionPanel* m_panel = nullptr;
    std::weak_ptr<char> m_panelAlive;
    YControl* m_standard[kStandardCount] = {};
    std::vector<Placed> m_placed;
    int32_t m_count = 0;
    // Showing or hiding a button lays the window out again, which prepares this control again.
    bool m_updating = false;
};

// The holder of a caption-button record's button, kept under "CSBC" in the record: deleting it hides
// and deletes the button when the button still lives.
class YCaptionButtonHolder : public YSlotObject {
public:
    ~YCaptionButtonHolder() override;
    YControl* Get() const { return m_alive.expired() ? nullptr : m_button; }
    void Set(YControl* button);

private:
    YControl* m_button = nullptr;
    std::weak_ptr<char> m_alive;
};

// Orders the caption-button list by the records' order byte, keeping equal orders as they were.
void SortCaptionButtonsByOrder(std::vector<std::shared_ptr<YCaptionButton>>& list);
