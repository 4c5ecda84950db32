// The caption control: measuring and painting one shared caption, and icons made from glyph strings.

#include "gui/control/YCaptionControl.h"

#include "gui/control/RectGeometry.h"
#include "gui/control/YStyleBase.h"
#include "gui/control/YWindowPainter.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/text/YTextLineIterator.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <memory>
#include <typeinfo>

// The style's drawing side. The cast crosses the style's bases and costs more than measuring a
// short caption; a style of the same type at the same address gives the same answer, so the
// last answer is kept.
YDrawerStyle* DrawerStyleFor(YControl& control) {
    YStyleBase& style = control.GetStyle();
    thread_local const YStyleBase* lastStyle = nullptr;
    thread_local const std::type_info* lastType = nullptr;
    thread_local YDrawerStyle* lastAnswer = nullptr;
    const std::type_info& type = typeid(style);
    if (&style != lastStyle || !lastType || type != *lastType) {
        lastAnswer = dynamic_cast<YDrawerStyle*>(&style);
        lastStyle = &style;
        lastType = &type;
    }
    return lastAnswer;
}

namespace {

// The drawer a caption is measured with: the window painter's, or a software drawer without target
// bound to the control; gone when the block ends, also when it ends by an exception.
class MeasuringDrawer {
public:
    explicit MeasuringDrawer(YControl& control) {
        if (YWindowPainter* painter = control.GetWindowPainter()) {
            m_drawer = painter->CreateDrawer(control);
        } else {
            m_drawer = std::make_unique<YControlDrawerToYBitmap>(nullptr, &control, control.GetPaintState(),
                                                                 DrawerStyleFor(control), false, 0);
        }
    }
    YDrawer& Get() { return *m_drawer; }

private:
    std::unique_ptr<YDrawer> m_drawer;
};

using rectgeometry::Intersect;
} // namespace

YCaptionControl::YCaptionControl(YControl* parent, const YString& name, const YSharedText& caption)
    : YControl(parent, name), m_caption(caption) {}

YCaptionControl::~YCaptionControl() = default;

void YCaptionControl::LoadDescription(const YXMLItem& item) {
    YControl::LoadDescription(item);
    YLockGuard lock(&m_lock);
    // The shared text reads through the item's attribute cache, which reading may fill.
    m_caption.LoadDescription(const_cast<YXMLItem&>(item));
}

YSharedText& YCaptionControl::GetCaption(YSharedText& out, YDrawer* drawer, YSize sizeHint) {
    YLockGuard lock(&m_lock);
    out = GetShownCaption(drawer, sizeHint);
    return out;
}

const YSharedText& YCaptionControl::GetShownCaption(YDrawer* /*drawer*/, YSize /*sizeHint*/) { return m_caption; }

void YCaptionControl::OnCaptionChanged(const YSharedText& /*caption*/) {}

void YCaptionControl::SetCaption(const YSharedText& caption) {
    {
        YLockGuard lock(&m_lock);
        // Controls that rebuild their caption while they paint hand in the one they show: that
        // must not make them dirty again, or the window would never be done painting.
        if (m_caption.ShowsTheSameAs(caption)) return;
        // Assignment takes the new reference before it drops the old one, so the control's own
        // caption handed back in stays alive.
        m_caption = caption;
        OnCaptionChanged(m_caption);
    }
    Invalidate();
}

void YCaptionControl::SetIconName(const YString& name, uint8_t trim) {
    YLockGuard lock(&m_lock);
    m_iconName = name;
    m_iconMask.Clear();
    m_iconTrim = trim;
}

void YCaptionControl::PrepareIcon() {
    YLockGuard lock(&m_lock);
    if (m_iconName.IsEmpty() || (m_iconMask.GetWidth() != 0 && m_iconMask.GetHeight() != 0)) return;
    YDrawerStyle* style = DrawerStyleFor(*this);
    YFont* font = style ? style->GetFont(this, GetPaintState(), GetFontIndex()) : nullptr;
    if (!font || !font->GetFace()) return;
    RenderTextToAlphaMask(*font->GetFace(), YString(m_iconName), m_iconMask, m_iconTrim != 0);
    m_caption = YSharedText(&m_iconMask, 1, 0);
    m_iconMask.SetFlag(YRaster::kDrawScaled, false);
}

void YCaptionControl::ReleaseStyleResources() {
    if (YWindowPainter* painter = GetWindowPainter()) painter->ReleaseControl(*this);
    GetStyle().ReleaseControl(*this);
    for (YControl* child : std::vector<YControl*>(GetChildren()))
        if (auto* caption = dynamic_cast<YCaptionControl*>(child)) caption->ReleaseStyleResources();
    YLockGuard lock(&m_lock);
    m_iconMask.Clear();
}

void YCaptionControl::SetRatioLayout() {
    layoutRatioX = 100;
    layoutPlacement = 0;
    YLockGuard lock(&m_lock);
    m_caption.Edit().alignmentFlags = 25;
}

void YCaptionControl::GetContentSize(int32_t& width, int32_t& height) {
    if ((sizeFlags & (kAutoWidth | kAutoHeight)) == 0) return;
    YLockGuard lock(&m_lock);
    MeasuringDrawer drawer(*this);
    PrepareIcon();
    auto* text = const_cast<YText*>(GetShownCaption(nullptr, {0, 0}).Get());
    int32_t w = 0;
    int32_t h = 0;
    if (text) {
        if (plastic) {
            w = text->GetNaturalWidth(this, drawer.Get());
            h = text->GetOneLineHeight(this, drawer.Get());
        } else {
            text->GetSize(this, drawer.Get(), w, h);
        }
    }
    if (sizeFlags & kAutoWidth) width = w;
    if (sizeFlags & kAutoHeight) height = h;
}

int32_t YCaptionControl::ComputePlasticSize(bool byHeight, int32_t size) {
    YLockGuard lock(&m_lock);
    MeasuringDrawer drawer(*this);
    auto* text = const_cast<YText*>(GetShownCaption(nullptr, {0, 0}).Get());
    if (!text) return 0;
    if (byHeight) return text->GetWidthForHeight(this, drawer.Get(), size);
    int32_t usedWidth = 0;
    return text->GetHeightForWidth(this, drawer.Get(), size, usedWidth);
}

YColor YCaptionControl::ContrastColor(YColor color) {
    const int32_t peak = std::max({color.red, color.green, color.blue});
    if (peak == 0) return {255, 255, 255, color.alpha};
    if (peak >= 128) return {0, 0, 0, color.alpha};
    const auto lift = [peak](uint8_t channel) { return static_cast<uint8_t>(channel * 255 / peak); };
    return {lift(color.blue), lift(color.green), lift(color.red), color.alpha};
}

void YCaptionControl::PrefetchCaption() const {
    // The caption's text sits in a block of its own, which a window of many controls has mostly
    // pushed out of the caches by the time the content paints: asked for before the element, it
    // arrives while the element's picture blends.
    const char* text = reinterpret_cast<const char*>(m_caption.Get());
    if (!text) return;
    for (size_t at = 0; at < sizeof(YText); at += 64) __builtin_prefetch(text + at);
    // So does the text's kept layout, which the content blends.
    m_paintedMeasure.laid.Prefetch();
}

bool YCaptionControl::PaintElement(YDrawer& drawer, uint8_t state) {
    PrefetchCaption();
    if (GetControlType() >= kWindow) return GetStyle().PaintElement(*this, drawer, state);
    if (!contrastFill) return true;
    YColor shape;
    drawer.GetColor(shape, 1);
    YRect all{0, 0, GetSize().width - 1, GetSize().height - 1};
    drawer.FillRectangle(all, ContrastColor(shape), kModeAlphaBlend);
    return true;
}

YRect YCaptionControl::GetContentRect() const {
    return GetStyle().GetContentRect(const_cast<YCaptionControl&>(*this));
}

void YCaptionControl::PaintContent(YDrawer& drawer) {
    YDrawerClipSaver saver(drawer);
    const YRect content = GetContentRect();
    const YRect clip = Intersect(saver.GetSavedClip(), content);
    if (clip.IsEmpty()) return;
    drawer.SetClipRectangle(clip);
    YLockGuard lock(&m_lock);
    // Held here already: a caption without an icon name does not take the lock once more for it,
    // and the caption shown is painted without a reference of its own while the lock holds it.
    if (!m_iconName.IsEmpty()) PrepareIcon();
    if (auto* text = const_cast<YText*>(GetShownCaption(&drawer, {content.GetWidth(), content.GetHeight()}).Get()))
        text->Paint(this, drawer, content, -1, alpha, &m_paintedMeasure);
}
