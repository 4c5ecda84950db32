#pragma once

#include "core/YLockGuard.h"
#include "core/text/YString.h"
#include "gui/control/YControl.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/text/YText.h"

#include <cstdint>

// A control that shows one caption: a shared text with its colours, font, alignment and optional
// picture. It measures the caption for layout and paints it clipped to its content rectangle, and it
// can show an icon instead: a glyph string (the icon name) rendered with the control's font into an
// alpha mask when it is first measured or painted. Static texts, labels, buttons, check boxes and
// the value controls build on it.
class YCaptionControl : public YControl {
public:
    // Size flags: which results of GetContentSize are written.
    static constexpr uint8_t kAutoWidth = 1;
    static constexpr uint8_t kAutoHeight = 2;

    YCaptionControl(YControl* parent, const YString& name, const YSharedText& caption);
    ~YCaptionControl() override;

    void LoadDescription(const YXMLItem& item) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    bool PaintElement(YDrawer& drawer, uint8_t state) override;
    void PaintContent(YDrawer& drawer) override;

    int32_t ComputePlasticSize(bool byHeight, int32_t size) override;
    // Drops what the style prepared for the control; the icon is rendered again afterwards.
    virtual void ReleaseStyleResources();
    // Called with every new caption; nothing here.
    virtual void OnCaptionChanged(const YSharedText& caption);
    // A new reference to the caption shown (see GetShownCaption).
    YSharedText& GetCaption(YSharedText& out, YDrawer* drawer, YSize sizeHint);
    using YControl::GetCaption;
    YSharedText* GetCaptionHandle() { return &m_caption; }

    // Takes the caption and invalidates the control; a caption that shows the same as the present
    // one changes nothing.
    void SetCaption(const YSharedText& caption);
    void SetIconName(const YString& name, uint8_t trim);
    // Renders the icon name into the mask when it is not yet rendered; the caption then shows the
    // icon alone, in style colour 1.
    void PrepareIcon();
    void SetRatioLayout();

    uint8_t sizeFlags = kAutoWidth | kAutoHeight;
    uint8_t alpha = 255;
    // Set by composite controls while one of their parts is painted: an "empty" or "nobackground"
    // caption control then fills itself in a colour that stands out from style colour 1.
    bool contrastFill = false;

    const YAlphaMask& GetIconMask() const { return m_iconMask; }
    // The content rectangle in control coordinates: the client area less the style's frame.
    YRect GetContentRect() const;
    // The colour that stands out from the given one: black when its brightest channel is 128 or
    // more, white when it is black, else the colour brightened until that channel is 255.
    static YColor ContrastColor(YColor color);

protected:
    // The caption shown in content of the size hint ({0, 0} when measuring); subclasses that choose
    // among captions of their own use the drawer and the hint. Called with the caption lock held,
    // and handed back without a new reference: each handle it may give is only replaced under that
    // lock, so the text lasts while the caller holds it.
    virtual const YSharedText& GetShownCaption(YDrawer* drawer, YSize sizeHint);
    YCriticalSection& GetCaptionLock() { return m_lock; }

private:
    void PrefetchCaption() const;

    YSharedText m_caption;
    YCriticalSection m_lock;
    // The painted caption's last measurement, under m_lock.
    YTextMeasure m_paintedMeasure;
    YString m_iconName;
    YAlphaMask m_iconMask;
    uint8_t m_iconTrim = 1;
};

class YDrawerStyle;

// The drawing side of the control's style, as a drawer made for the control is given it (null for
// a style without one).
YDrawerStyle* DrawerStyleFor(YControl& control);
