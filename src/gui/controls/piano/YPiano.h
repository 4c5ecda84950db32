#pragma once

// The piano: a keyboard of 128 keys (note numbers 0 to 127), twelve to an octave from C, with octave
// labels below. A left click selects a key as the current key, or toggles its mark when the owner
// gives a mark array; marked keys are drawn in the marked colour and the key under the pointer is
// brightened. The keyboard is stretched over the control's width, or shown at a zoom factor of 1 to
// 16 and scrolled with border buttons or the wheel.

#include "gui/control/YBinding.h"
#include "gui/control/YControl.h"

#include <array>
#include <cstdint>
#include <vector>

class YGUITypeRegistry;
class YZoomer;

class YPiano : public YControl {
public:
    enum Mode : int32_t { kFit = 0, kButtons = 1, kZoom = 2, kZoomWithButtons = 3 };
    // Flag bits.
    static constexpr uint8_t kOwnsMarks = 1;
    static constexpr uint8_t kOwnsHighlights = 2;
    static constexpr uint8_t kFitMode = 4;
    static constexpr uint8_t kLabels = 8;
    static constexpr uint8_t kKeepCurrentInView = 16;
    static constexpr uint8_t kZoomMode = 32;
    static constexpr int32_t kOctaveUnits = 112;

    // One key of the octave: upper edge, lower edge, black.
    struct KeyShape {
        int32_t upper;
        int32_t lower;
        bool black;
    };
    static const std::array<KeyShape, 12> kKeyTable;

    // A colour setting: the explicit colour when its alpha is not 0, else the style colour.
    struct KeyColor {
        int32_t styleIndex;
        uint32_t explicitColor;
    };

    YPiano(YControl* parent, const YString& name, int32_t mode);
    ~YPiano() override;

    void BindKeyValue(const YBinding<int32_t>& key, bool scroll);
    int32_t GetCurrentKey() const { return m_currentKey.Get(); }
    void ScrollToKey(int32_t key);
    void SetScrollPosition(int32_t units);
    // The first visible unit: the zoomer's position when there is one.
    int32_t GetScrollPosition() const;
    YZoomer* GetZoomer() const { return m_zoomer; }
    void ClickKey(YPoint point);
    void OnZoomIn();
    void OnZoomOut();
    int32_t GetZoom() const { return m_zoom.Get(); }
    int32_t GetHoverKey() const { return m_hover; }
    // The key whose upper or lower rectangle holds the point (control coordinates), -1 for none;
    // valid after the first paint.
    int32_t KeyAt(YPoint point) const;
    const std::vector<YRect>& GetUpperRects() const { return m_upper; }
    const std::vector<YRect>& GetLowerRects() const { return m_lower; }
    // Recomputes the key rectangles for the client rectangle (painting does it too).
    void LayoutKeys();

    // Marks and highlights: one flag per key; with owned set the piano deletes them.
    void SetMarks(uint8_t* marks, bool owned);
    void SetHighlights(uint8_t* highlights, bool owned);

    uint8_t flags = kLabels;
    int32_t octaveNumberOffset = -1;
    int32_t keyCount = 128;
    int32_t keyboardHeight = 0;
    KeyColor markedColor{2, 0};
    KeyColor highlightedColor{4, 0};
    KeyColor markedHighlightedColor{3, 0};
    // Labels instead of the numbered ones, one per octave (null: numbered).
    const std::vector<YString>* octaveNames = nullptr;
    // Run on every left press, hit or not.
    YControlCallbacks keyEvent;

    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    bool HasBuiltInHelp() const override { return true; }
    virtual void SaveHelpText(YXMLItem& item);
    int32_t OnMessage(YControlMessage& message) override;

private:
    int32_t Scaled(int32_t value) const;
    int32_t FullUnits() const;
    int32_t ClientWidth() const;
    void FollowZoomer();
    int32_t KeysBottom() const;
    // The zoomer's range: the whole keyboard, a page of the width at the zoom factor.
    void UpdateZoomerRange(double position);
    YColor KeyColorOf(int32_t key, YDrawer& drawer, uint8_t alphaA) const;

    int32_t m_hover = -1;
    YControl* m_leftButton = nullptr;
    YControl* m_rightButton = nullptr;
    YZoomer* m_zoomer = nullptr;
    YBinding<int32_t> m_scrollPosition{0};
    YBinding<int32_t> m_currentKey{0};
    YBinding<int32_t> m_zoom{1};
    std::vector<YRect> m_upper;
    std::vector<YRect> m_lower;
    uint8_t* m_marks = nullptr;
    uint8_t* m_highlights = nullptr;
    int32_t m_keyTop = 0;
    int32_t m_keyBottom = 0;
    int32_t m_blackBottom = 0;
    // The current key and client width the view was last kept for (keep-current-in-view).
    int32_t m_keptKey = -1;
    int32_t m_keptWidth = -1;
};
