#pragma once

// The style read from a style file: a resource library whose definition describes every element
// and whose images the elements paint with, scaled per window DPI factor by copies of itself.

#include "gui/style/YStyle.h"
#include "gui/style/YStyleElements.h"
#include "xml/YXMLItem.h"

class YCaptionButton;

#include <array>
#include <memory>
#include <vector>

class YTexturedStyle : public YStyle {
public:
    YTexturedStyle();
    ~YTexturedStyle() override;

    void GetClassInfo(YStyleClassInfo& info) override;
    YStyle* Clone() override { return new YTexturedStyle; }
    void ReadDefinition(YModule* owner) override;
    // The colour settings window, made by the maker the style windows install (none without it).
    std::unique_ptr<YControl> CreateSettingsWindow(YControl& owner) override;

    // --- Style files and settings ---
    void ApplySettings(YXMLItem& settings) override;
    void SaveSettings(YXMLItem& settings) override;
    bool SettingsMatch(YXMLItem& settings) override;
    const YString& GetStyleName() const { return m_styleName; }
    YXMLItem& GetSettings() { return m_settings; }
    // Whether a style name is a plain file name (no separators, not "." or "..", no "..").
    static bool IsPlainStyleName(const YString& name);
    // The look that needs no file: plain rectangles in the default colours.
    static std::shared_ptr<YResourceLibrary> MakeMinimalResources();

    // --- The window system's shared-style operations ---
    void LoadConfiguration(YXMLItem& item) override;
    void SaveConfiguration(YXMLItem& item) override;
    bool MatchesConfiguration(YXMLItem& item) override;
    YSharedStyle* CloneStyle() override { return new YTexturedStyle; }
    void Prepare(YModule* module) override;

    // --- DPI copies ---
    YStyleBase* GetScaledStyle(YControl& window) override;
    YTexturedStyle* GetScaledStyleFor(double windowScale);
    double GetDpiFactor() const { return m_dpiFactor; }
    int32_t GetScaledCopyCount() const { return static_cast<int32_t>(m_scaledCopies.size()); }

    // --- The element table and geometry ---
    const YStyleElementEntry& GetElementEntry(int32_t code) const { return m_elementTable[static_cast<size_t>(code)]; }
    int32_t GetCaptionHeight(int32_t elementCode, int32_t captionKind, bool withoutTopBorder) override;
    const YStyleCaption* GetCaptionRecord(int32_t elementCode, int32_t captionKind) const;
    void GetElementBorders(int32_t& x, int32_t& y, int32_t elementCode, int32_t variant) override;
    bool IsInverted(YControl& control, uint8_t state) override;
    void GetWindowRects(YControl& control, YRect& frame, YRect& client) override;
    // A tracker that shows its value button paints its texts in it.
    YRect GetContentRect(YControl& control) override;
    void GetMinimalSize(YSize& out, YControl& control, YSize content, int32_t variant) override;
    // Knobs, rotators, scroll bars and progress bars are never smaller than their images.
    void RaiseToElementImages(YControl& control, YSize content, YSize& minimal) override;
    bool PaintElement(YControl& control, YDrawer& drawer, uint8_t state) override;
    // The caption bar: built or rebuilt, removed, and what it adds to the control's frame.
    void PrepareControl(YControl& control) override;
    void ReleaseControl(YControl& control) override;
    void GetFrameExtra(YControl& control, int32_t& width, int32_t& height) override;
    YPoint GetContentOrigin(YControl& control, int32_t frameWidth, int32_t frameHeight) override;
    // The button that shows a caption-button record in its control's caption bar, or null.
    YControl* GetCaptionButtonControl(YControl& control, YCaptionButton& record);
    bool UpdateControlInversion(YControl& control, bool inverted) override;
    // A horizontal tracker's value (0 at the start, 1 at the end, not clamped) at an x coordinate,
    // and the value button of a tracker control (empty when it has none).
    double GetTrackerValueAt(YControl& control, int32_t position);
    YRect GetTrackerValueButtonRect(YControl& control, bool verticalTracker);
    // The value button of a tracker whose record has one and whose control shows it; empty otherwise.
    YRect GetValueButtonContent(YControl& control);
    // Parts of lists, trees, tab sets, menu bars and splitters. Row flags: 4 enabled, 8 selected.
    void PaintCheckIcon(YControl& control, YDrawer& drawer, int32_t checkState, const YRect& rect);
    void PaintRowBackground(YControl& control, YDrawer& drawer, const YRect& rect, uint8_t rowFlags, bool currentRow);
    void PaintTreeExpandBox(YControl& control, YDrawer& drawer, const YRect& rect, int32_t crossX, int32_t crossY,
                            bool expanded);
    void PaintTreeLine(YControl& control, YDrawer& drawer, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void PaintTabSetItem(YControl& control, YDrawer& drawer, const YRect& rect, bool selected);
    void PaintMenuBarItem(YControl& control, YDrawer& drawer, const YRect& rect, bool selected, bool enabled);
    // Kind 2 paints the vertical grip, any other kind the horizontal one.
    void PaintSplitter(YControl& control, YDrawer& drawer, const YRect& rect, int32_t kind, bool pressed);
    // The scroll bar's mouse handling and hit test with the arrow length of its orientation.
    int32_t HandleScrollBarMouse(YControl& control, YControlMessage& message);
    int32_t HitTestScrollBar(YControl& control, YPoint point);
    // Raises a knob's or rotator's size to what its name and value texts need (the plain record).
    void GetRotaryMetrics(YControl& control, int32_t& width, int32_t& height) override;

    // --- Element records ---
    YStyleBackgroundElement window, panel, control, menu, edit, display, editor;
    YStyleElementStates valueStates, selectorStates;
    const YStyleBackgroundElement* displayLook = nullptr;
    const YStyleBackgroundElement* editorLook = nullptr;
    const YStyleElementStates* valueLook = nullptr;
    const YStyleElementStates* selectorLook = nullptr;
    YStyleButton button, captionButton;
    YStyleCheck checkBox, radioButton;
    YStyleTracker tracker, vTracker, progressBar;
    YStyleKnob rotator, knob;
    std::array<YStyleKnob, 3> rotatorIn, knobIn; // on a control, display, editor background
    std::array<YStyleKnob*, 3> rotatorInLook{}, knobInLook{};
    YStyleScrollBar hScrollBar, vScrollBar;
    YStyleList tabSet, menuBar;
    YStyleCheckIcons checkIcons;
    YStyleElementStates listSelector, listSelectedItem, menuSelector, menuSelectedItem;
    int32_t treeParentCrossOffset = 3;
    uint8_t treeInvertLineColor = 0;
    YStyleElementStates splitterVImage, splitterHImage;

private:
    void ReadElements(YXMLItem& root);
    void BuildElementTable();
    // Loads the named style file of the folder; false when it is missing or unreadable.
    bool TryLoadStyleFile(const YString& folder, const YString& fileName);
    // The states that fill the table's row of a code, null for codes without an element.
    const YStyleElementStates* RowStates(int32_t code) const;
    // Element painting: the knob record for the control's background, and the painters the
    // dispatch calls.
    YStyleKnob& KnobFor(const YControl& target);
    void PaintSizeGrip(YControl& target, YDrawer& drawer);
    void PaintCheckBox(YControl& target, YDrawer& drawer, uint8_t state);
    void PaintScrollBar(YControl& target, YDrawer& drawer, uint8_t state);
    YColor TreeLineColor(YControl& target);
    void PaintListItem(const YStyleList& list, YControl& target, YDrawer& drawer, const YRect& rect, bool selected,
                       uint8_t state);
    bool PaintTracker(const YStyleTracker& record, YControl& target, YDrawer& drawer, uint8_t state);

    // Check icons reduced to the row sizes they were painted at.
    struct CheckIconCopy {
        const YAlphaMask* source;
        YSize target;
        std::unique_ptr<YAlphaMask> mask;
    };
    std::vector<CheckIconCopy> m_checkIconCopies;
    std::array<YStyleElementEntry, kElementCount> m_elementTable{};
    YString m_styleName;
    double m_dpiFactor = 1.0;
    YXMLItem m_settings;
    std::vector<std::unique_ptr<YTexturedStyle>> m_scaledCopies;
};

// Installs the makers through which the GUI module gets its styles: a textured style for a style
// configuration (falling back to the minimal look, with one log line, when no style file can be
// read) and the style built into the program when it carries one.
void InstallTexturedStyleMakers();

// The maker of the textured style's settings window: the style windows sit above the controls and
// values, which sit above the styles, so they hand their window down through this seam.
using YStyleSettingsWindowMaker = std::unique_ptr<YControl> (*)(YControl& owner, YTexturedStyle& style);
void SetStyleSettingsWindowMaker(YStyleSettingsWindowMaker maker);
YStyleSettingsWindowMaker GetStyleSettingsWindowMaker();
