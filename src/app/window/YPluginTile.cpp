#include "app/window/YPluginTile.h"

#include "app/window/YPluginPicture.h"
#include "gui/control/YStyleBase.h"
#include "gui/controls/ControlFactory.h"
#include "gui/controls/YStatic.h"
#include "gui/control/YWindowPainter.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/text/YFormattedText.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include <algorithm>
#include <memory>
#include <utility>

YSharedText PluginStateCaption(bool installed) {
    YSharedText caption = MakeLaidOutCaption(YString::FromCString(installed ? "         Installed" : "        "), 24);
    caption.Edit().colorIndex = 4;
    return caption;
}

YPluginTile::YPluginTile(YControl* parent, const YString& name, Measure* measure, std::function<YPluginTileLook()> look,
                         std::function<void()> buildContents)
    : YHelpButtonPanel(parent, name, false), m_measure(measure), m_look(std::move(look)),
      m_buildContents(std::move(buildContents)) {
    hitTestsToParent = false;
}

int32_t YPluginTile::OnMessage(YControlMessage& message) {
    if (message.type == YControlMessage::kLeftDown) {
        OnClick(false);
        return 1;
    }
    return YHelpButtonPanel::OnMessage(message);
}

void YPluginTile::GetContentSize(int32_t& width, int32_t& height) {
    if (!m_buildContents || !m_measure) {
        YHelpButtonPanel::GetContentSize(width, height);
        return;
    }
    // A tile measures again only when its look or the style changed: the window measures every
    // control at each layout, and an unbuilt tile's measure is a whole tile's.
    const YPluginTileLook look = m_look();
    const void* style = &GetStyle();
    const int32_t pictureWidth = look.picture ? look.picture->GetWidth() : 0;
    const int32_t pictureHeight = look.picture ? look.picture->GetHeight() : 0;
    if (m_measuredStyle != style || m_measuredLook.picture != look.picture || m_measuredLook.caption != look.caption ||
        m_measuredLook.installed != look.installed || m_measuredLook.toggled != look.toggled ||
        m_measuredPictureWidth != pictureWidth || m_measuredPictureHeight != pictureHeight) {
        m_measured = m_measure->ContentSize(look);
        m_measuredStyle = style;
        m_measuredLook = look;
        m_measuredPictureWidth = pictureWidth;
        m_measuredPictureHeight = pictureHeight;
    }
    width = m_measured.width;
    height = m_measured.height;
}

void YPluginTile::EnsureContents(bool layOut) {
    if (!m_buildContents) return;
    const std::function<void()> build = std::move(m_buildContents);
    m_buildContents = nullptr;
    build();
    InvalidateMinimalSizes();
    // A tile with its place lays its new children out in it; one still to be placed gets them
    // with the window's next layout.
    if (layOut && GetSize().width > 0 && GetSize().height > 0) LayoutChildren();
    Invalidate();
}

void YPluginTile::PaintContent(YDrawer& drawer) {
    // The layout builds what lies in view; a tile painted without one (the view moved by other
    // means) builds its contents here, and they paint after it in the same pass.
    EnsureContents();
    YHelpButtonPanel::PaintContent(drawer);
}

// --- The measuring tile ---

YPluginTile::Measure::Measure(YPluginTile& tile, YLayout& margins, YPluginPicture& picture, YStatic& caption,
                              YStatic& stateText)
    : m_tile(tile), m_margins(margins), m_picture(picture), m_caption(caption), m_stateText(stateText) {}

YPluginTile::Measure::~Measure() = default;

namespace {

// The drawer a caption control measures with (as YCaptionControl does): its window painter's,
// or a software drawer without target.
std::unique_ptr<YDrawer> MeasuringDrawerFor(YControl& control) {
    if (YWindowPainter* painter = control.GetWindowPainter()) return painter->CreateDrawer(control);
    return std::make_unique<YControlDrawerToYBitmap>(nullptr, &control, control.GetPaintState(),
                                                     DrawerStyleFor(control), false, 0);
}

// The extent a formatted caption of text runs and spacers lays out to without a width limit:
// one line, every character's advance and every spacer side by side, as high as the highest
// run's line or spacer. False for a caption with any other element (nested, broken, pictured).
bool FlatCaptionExtent(const YSharedText& caption, YDrawer& drawer, YSize& extent) {
    const YText* text = caption.Get();
    if (!text || !text->formatted) return false;
    extent = {0, 0};
    for (const auto& child : text->formatted->Children()) {
        if (child->GetKind() == YFormattedTextElement::kSpacer) {
            extent.width += child->value;
            extent.height = std::max(extent.height, 1);
            continue;
        }
        if (child->GetKind() != YFormattedTextElement::kText) return false;
        const YString& run = static_cast<const YFormattedTextRun&>(*child).text;
        YFont* font = drawer.GetFont(child->fontIndex);
        if (run.IsEmpty() || !font || !font->GetFace()) continue;
        extent.width += font->GetFace()->GetTextWidth(run, font->upperCase != 0);
        extent.height = std::max(extent.height, font->GetFace()->GetLineHeight());
    }
    return true;
}

} // namespace

YDrawer& YPluginTile::Measure::CaptionDrawer() {
    const YDrawerStyle* style = DrawerStyleFor(m_caption);
    const uint8_t state = m_caption.GetPaintState();
    const bool painted = m_caption.GetWindowPainter() != nullptr;
    if (painted || !m_drawer || style != m_drawerStyle || state != m_drawerState) {
        m_drawer = MeasuringDrawerFor(m_caption);
        m_drawerStyle = painted ? nullptr : style;
        m_drawerState = state;
    }
    return *m_drawer;
}

YSize YPluginTile::Measure::CaptionSize(const YPluginTileLook& look, YSharedText& shown) {
    const bool made = look.caption && look.caption->Get();
    const bool runs = !made && look.captionRuns && look.captionRuns->plain;
    if (made) shown = *look.caption;
    YSize extent;
    bool flat = false;
    if (made || runs) {
        YDrawer& drawer = CaptionDrawer();
        flat = runs || FlatCaptionExtent(shown, drawer, extent);
        if (runs) extent = TileCaptionExtent(*look.captionRuns, drawer);
    }
    if (flat)
        for (const CaptionByExtent& known : m_captions)
            if (known.extent == extent) return known.size;
    // A caption still to be made is made for its measure only.
    if (runs) MakeSharedFormattedText(shown, MakeTileCaption(*look.captionRuns));
    m_caption.SetCaption(shown);
    m_caption.InvalidateMinimalSizes();
    const YSize size = m_caption.GetMinimalSize();
    if (flat) m_captions.push_back({extent, size});
    return size;
}

YSize YPluginTile::Measure::ContentSize(const YPluginTileLook& look) {
    const void* style = &m_tile.GetStyle();
    if (style != m_knownStyle) {
        m_known.clear();
        m_captions.clear();
        m_knownStyle = style;
    }
    // Tiles differ mostly in their captions' texts, of which many lay out alike.
    YSharedText shownCaption;
    const YSize caption = CaptionSize(look, shownCaption);
    const bool hasPicture = look.picture && look.picture->GetWidth() > 0;
    const YSize pictureSize = hasPicture ? YSize{look.picture->GetWidth(), look.picture->GetHeight()} : YSize{};
    Known wanted{caption.width, caption.height, pictureSize, hasPicture, look.installed, look.toggled, {}};
    if (const Known* known = FindKnown(wanted)) return known->content;

    // The whole tile measured with this look, its caption included.
    if (!shownCaption.Get() && look.captionRuns && look.captionRuns->plain)
        MakeSharedFormattedText(shownCaption, MakeTileCaption(*look.captionRuns));
    m_caption.SetCaption(shownCaption);
    m_caption.InvalidateMinimalSizes();
    // The picture control's caption, as it makes it for a picture with a size.
    YSharedText picture;
    if (hasPicture) {
        MakeSharedBitmapText(picture, look.picture, 0);
        picture.Edit().alignment = 4;
    }
    m_picture.SetCaption(picture);
    m_stateText.SetCaption(PluginStateCaption(look.installed));
    m_tile.toggled = look.toggled;
    m_tile.InvalidateMinimalSizes();
    YSize size = m_tile.GetMinimalSize();
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    m_tile.GetStyle().GetFrameExtra(m_tile, frameWidth, frameHeight);
    YSize margins{0, 0};
    m_margins.AddMinimalSize(margins);
    size.width -= frameWidth + margins.width;
    size.height -= frameHeight + margins.height;
    wanted.content = size;
    m_known.push_back(wanted);
    return size;
}

const YPluginTile::Measure::Known* YPluginTile::Measure::FindKnown(const Known& wanted) const {
    const Known* narrower = nullptr;
    const Known* wider = nullptr;
    for (const Known& known : m_known) {
        if (!known.SameKind(wanted)) continue;
        if (known.captionWidth == wanted.captionWidth) return &known;
        if (known.captionWidth < wanted.captionWidth && (!narrower || known.captionWidth > narrower->captionWidth))
            narrower = &known;
        if (known.captionWidth > wanted.captionWidth && (!wider || known.captionWidth < wider->captionWidth))
            wider = &known;
    }
    return narrower && wider && narrower->content == wider->content ? narrower : nullptr;
}

// --- The grid ---

namespace {

bool LiesApart(const YRect& a, const YRect& b) {
    return a.right < b.left || a.left > b.right || a.bottom < b.top || a.top > b.bottom;
}

} // namespace

void YPluginTileGrid::MakeWaiting() {
    if (!HasWaiting()) return;
    const Waiting waiting = std::exchange(m_waiting, Waiting{});
    waiting.make();
}

void YPluginTileGrid::AddMinimalSize(YSize& need) {
    if (!HasWaiting()) {
        YGridLayout::AddMinimalSize(need);
        return;
    }
    // As the grid measures its tiles once they are made: each in the next cell in reading order,
    // every column as wide and every row as high as its widest and highest cell.
    const int32_t columns = GetColumns();
    const auto count = static_cast<int32_t>(m_waiting.count);
    std::vector<int32_t> widths(static_cast<size_t>(columns), 0);
    std::vector<int32_t> heights(static_cast<size_t>((count + columns - 1) / columns), 0);
    for (int32_t i = 0; i < count; ++i) {
        const YSize cell = m_waiting.cell(static_cast<size_t>(i));
        int32_t& width = widths[static_cast<size_t>(i % columns)];
        int32_t& height = heights[static_cast<size_t>(i / columns)];
        width = std::max(width, cell.width);
        height = std::max(height, cell.height);
    }
    AddTrackSizes(widths, heights, need);
}

bool YPluginTileGrid::BodyInView() const {
    const YRect body = GetControl()->GetRectInWindow();
    return !body.IsEmpty() && !LiesApart(body, m_view.GetRectInWindow());
}

void YPluginTileGrid::Arrange(YRect& area) {
    // Tiles still to be made are made once their body comes into view; the body lays them out
    // after the grid has placed them.
    if (HasWaiting()) {
        if (!BodyInView()) return;
        MakeWaiting();
    }
    YGridLayout::Arrange(area);
    // The tiles lie inside their body: a body out of view has none in view, and the others'
    // places in the window follow from the body's.
    if (!BodyInView()) return;
    const YRect view = m_view.GetRectInWindow();
    const YRect body = GetControl()->GetRectInWindow();
    for (YControl* child : GetChildren()) {
        auto* tile = dynamic_cast<YPluginTile*>(child);
        if (!tile || tile->HasContents() || !tile->IsVisible()) continue;
        YRect rect = tile->GetClientRect();
        const YPoint offset = tile->GetOffsetInParent();
        rect.Offset(body.left + offset.x, body.top + offset.y);
        if (rect.IsEmpty() || LiesApart(rect, view)) continue;
        // The body lays its tiles out next.
        tile->EnsureContents(false);
    }
}
