#pragma once

#include "core/values/YColor.h"
#include "gui/control/YBinding.h"
#include "gui/control/YControl.h"

#include <cstdint>
#include <functional>

class YButton;
class YGUITypeRegistry;
class YLayout;

// A grouping control, framed ("panel") or not ("empty"); its change event is queued when its
// collapsed state changes.
class YPanel : public YControl {
public:
    YPanel(YControl* parent, const YString& name, bool framed);
    void SetFramed(bool framed);
};

// A framed panel that paints its own fill and border and may carry a "Help" button at the top.
class YHelpButtonPanel : public YControl {
public:
    using ToggleCallback = std::function<void(YHelpButtonPanel& panel)>;
    using TextCallback = std::function<void(const YString& text)>;

    YHelpButtonPanel(YControl* parent, const YString& name, bool withHelp);
    void PaintContent(YDrawer& drawer) override;
    // A click on the panel: with the pressed look it toggles (or sets) and recolours, otherwise it
    // hands its text on.
    void OnClick(bool set);

    ToggleCallback toggleCallback;
    TextCallback textCallback;
    int32_t fillColorIndex = 1;
    int32_t borderColorIndex = 1;
    uint8_t fillAlpha = 255;
    uint8_t borderAlpha = 0;
    YColor fillColor{};
    YColor borderColor{};
    // What the framed-element painter takes besides the colours.
    int32_t cornerSize = 0;
    int32_t cornerType = 0;
    bool toggled = false;
    bool pressedLook = false;
    YString text;
    YButton* GetHelpButton() const { return m_helpButton; }

private:
    YButton* m_helpButton = nullptr;
};

// A panel whose content collapses to a small expand button and expands again, optionally resizing
// its window by the space the content needs.
class YCollapsiblePanel : public YControl {
public:
    static constexpr uint8_t kResizeWindow = 0x01;

    YCollapsiblePanel(YControl* parent, const YString& name, const YString& caption, int32_t collapseSide,
                      int32_t iconIndex, YControl* expandHost, YLayout* expandLayout, bool textCollapseCaption,
                      bool textOnExpand);

    void Actualise() override;
    void OnParentStateChanged() override;
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;

    // Remembers the layout ratios on the first call, then brings the parts in line (as Update does).
    void Refresh();
    // Brings the visibility of the parts in line with the collapsed value.
    void Update();
    // The click handler of both buttons.
    void OnToggle();

    bool IsPanelCollapsed() const { return m_collapsed.Get(); }
    // Sets the own collapsed value and shows it, leaving the window's size alone (a panel that
    // starts collapsed).
    void SetPanelCollapsed(bool collapsed);
    YControl* GetContainer() const { return m_container; }
    YButton* GetCollapseButton() const { return m_collapseButton; }
    YButton* GetExpandButton() const { return m_expandButton; }
    uint8_t flags = kResizeWindow;

private:
    // Takes the current layout ratios as the expanded ones, with the growing one cleared as the
    // collapsed ones.
    void RememberRatios();

    YControl* m_container = nullptr;
    YButton* m_collapseButton = nullptr;
    YButton* m_expandButton = nullptr;
    YString m_caption;
    bool m_horizontal = false;
    YBinding<bool> m_collapsed{false};
    bool m_shown = false;
    YSize m_recordedChange{-1, -1};
    bool m_expandHostedElsewhere = false;
    YLayout* m_expandLayout = nullptr;
    bool m_ratiosRemembered = false;
    YSize m_collapsedRatios;
    YSize m_expandedRatios;
};

void RegisterPanels(YGUITypeRegistry& registry);
