// Panels: the plain grouping panel, the framed panel with a Help button, and the collapsible panel.

#include "gui/controls/YPanel.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/ControlFactory.h"
#include "gui/controls/YButton.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/drawer/YStandardImages.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

#include <algorithm>

namespace {
// Creator behind the "panel" element: CreateDescribed receives the description and a callback that
// makes a framed panel with an empty name under the parent it is handed.
YControl* MakePanel(YControl* parent, const YXMLItem& item, bool add) {
    return CreateDescribed(parent, item, add, [](YControl* p) { return new YPanel(p, YString(), true); });
}

// A colour of the panel: its own when its alpha is not 0, else the style colour of the index.
YColor PanelColor(YDrawer& drawer, const YColor& own, int32_t index, uint8_t alpha) {
    YColor color;
    if (own.alpha != 0) {
        YColor shape;
        drawer.GetColor(shape, 1);
        color = own;
        // Both alphas work as fractions of 256, and adding 1 lets 255 count as full. An own alpha
        // of 255 with alpha 16 gives a = 17, and a shape alpha of 255 then yields 4335 >> 8 = 16.
        // With alpha 0, a is 1 and the result is 0 whatever the shape alpha.
        const int32_t a = (((own.alpha + 1) * alpha) >> 8) + 1;
        color.alpha = static_cast<uint8_t>((a * shape.alpha) >> 8);
        return color;
    }
    drawer.GetColor(color, index);
    // A style colour of alpha 255 takes exactly the alpha passed in: 256 * 55 >> 8 = 55.
    color.alpha = static_cast<uint8_t>(((color.alpha + 1) * alpha) >> 8);
    return color;
}

const char kCollapseHelp[] =
    "<name><img icon=collapse> Collapse</name> button minimizes or enlarges the panel to release space for other "
    "editors.";
} // namespace

// --- YPanel ---

YPanel::YPanel(YControl* parent, const YString& name, bool framed) : YControl(parent, name) {
    tabStop = false;
    hitTestsToParent = true;
    SetFramed(framed);
    // An unframed panel leaves help to its parent. These flags are set at construction only; a
    // later SetFramed changes just the control type.
    if (!framed) {
        useParentHelp = true;
        helpTransparent = true;
    }
}

void YPanel::SetFramed(bool framed) { SetControlType(framed ? kPanel : kEmpty); }

// --- YHelpButtonPanel ---

YHelpButtonPanel::YHelpButtonPanel(YControl* parent, const YString& name, bool withHelp) : YControl(parent, name) {
    tabStop = false;
    hitTestsToParent = true;
    SetControlType(kNoBackground);
    useParentHelp = !withHelp;
    helpTransparent = !withHelp;
    layoutBorderX = 4;
    layoutBorderY = 4;
    // Without help the panel gets no button and m_helpButton stays null, so callers of
    // GetHelpButton have to test it.
    if (!withHelp) return;
    YSharedText icon;
    MakeSharedIconText(icon, FindStdIcon(YString("help")), 0);
    m_helpButton = new YButton(this, YString("Help"), icon);
    m_helpButton->layoutRatioX = 0;
    m_helpButton->SetLookKind(false);
    m_helpButton->GetClickEvent(kClick).Add([this](YControl&) { OnHelpButton(); });
    (new YSideLayout(this, YSideLayout::kTop))->AddChild(m_helpButton);
}

void YHelpButtonPanel::OnClick(bool set) {
    if (!pressedLook) {
        if (textCallback) textCallback(YString(text));
        return;
    }
    // With set the panel ends up toggled however often it is clicked; without it the state flips.
    // The callback runs before the recolouring, so it sees the new state with the old fill, and a
    // fill alpha or colour index it assigns is overwritten below.
    toggled = set ? true : !toggled;
    if (toggleCallback) toggleCallback(*this);
    fillAlpha = toggled ? 55 : 16;
    fillColorIndex = toggled ? 3 : 1;
    Invalidate();
}

void YHelpButtonPanel::PaintContent(YDrawer& drawer) {
    YFramedElement element;
    // The rectangle is inclusive: a width of 100 gives a right edge of 99.
    element.rect = {0, 0, GetSize().width - 1, GetSize().height - 1};
    element.fillColor = PanelColor(drawer, fillColor, fillColorIndex, fillAlpha);
    // Equal fill and gradient colours give a flat fill. With the default borderAlpha of 0 the
    // outline colour also comes out with alpha 0, so an owner that wants a border has to raise it.
    element.gradientColor = element.fillColor;
    element.outlineColor = PanelColor(drawer, borderColor, borderColorIndex, borderAlpha);
    element.cornerSize = cornerSize;
    element.cornerType = cornerType;
    drawer.PaintFramedElement(element);
}

// --- YCollapsiblePanel ---

YCollapsiblePanel::YCollapsiblePanel(YControl* parent, const YString& name, const YString& caption,
                                     int32_t collapseSide, int32_t iconIndex, YControl* expandHost,
                                     YLayout* expandLayout, bool textCollapseCaption, bool textOnExpand)
    : YControl(parent, name), m_caption(caption), m_horizontal(iconIndex == 0 || iconIndex == 1),
      m_expandHostedElsewhere(expandHost != nullptr), m_expandLayout(expandLayout) {
    tabStop = false;
    hitTestsToParent = true;
    useParentHelp = true;
    helpTransparent = true;
    const int32_t icon = FindStdIcon(YString::FromCString(m_horizontal ? "collapseh" : "collapse"));
    YSharedText iconCaption;
    MakeSharedIconText(iconCaption, icon, 0);
    const YSharedText textCaption = MakeLaidOutCaption(caption, 24);
    const YSharedText collapseCaption = textCollapseCaption ? textCaption : iconCaption;
    // A horizontal panel, or one without a caption, expands through the icon; the others show
    // their caption on the button.
    const YSharedText expandCaption = (m_horizontal || caption.IsEmpty()) ? iconCaption : textCaption;

    YString containerName = name;
    containerName.Append(YString("Container"));
    // The content goes into this container and not into the panel itself, so that collapsing can
    // hide it as one control while the buttons stay separate.
    m_container = new YControl(this, containerName);
    m_container->tabStop = false;
    m_container->useParentHelp = true;
    m_container->helpTransparent = true;
    SetClientControl(m_container);

    m_collapseButton = new YButton(this, YString("Collapse"), collapseCaption);
    // With an expandHost the button lives outside this panel and can stay visible while the whole
    // panel is hidden.
    m_expandButton = new YButton(expandHost ? expandHost : this, YString("Expand"), expandCaption);
    for (YButton* button : {m_collapseButton, m_expandButton}) {
        button->SetHelpText(YString(kCollapseHelp));
        button->GetClickEvent(kClick).Add([this](YControl&) { OnToggle(); });
    }
    m_collapseButton->layoutRatioX = 100;
    m_collapseButton->layoutRatioY = 100;
    (new YSideLayout(this, std::clamp(collapseSide, 0, 3)))->AddChild(m_collapseButton);
    if (!caption.IsEmpty() && (textOnExpand || m_horizontal)) m_expandButton->SetIconName(caption, 1);
    if (expandLayout) expandLayout->AddChild(m_expandButton);
    // The panel starts expanded, which matches the initial false of both m_collapsed and m_shown.
    m_expandButton->Show(false);
}

void YCollapsiblePanel::Refresh() { Update(); }

// Runs once, from the first Update. Ratios {100, 50} become {0, 50} when collapsed for a
// horizontal panel and {100, 0} for a vertical one.
void YCollapsiblePanel::RememberRatios() {
    m_ratiosRemembered = true;
    m_expandedRatios = {layoutRatioX, layoutRatioY};
    m_collapsedRatios = m_horizontal ? YSize{0, layoutRatioY} : YSize{layoutRatioX, 0};
}

void YCollapsiblePanel::Update() {
    // The owner's ratios are taken before the first change of look, whichever path brings it (a
    // click, a loaded state, a reset), so that a collapsed panel never keeps its share of the room.
    if (!m_ratiosRemembered) RememberRatios();
    const bool collapsed = m_collapsed.Get();
    auto showIfChanged = [](YControl* control, bool visible) {
        if (control->IsVisible() != visible) control->Show(visible);
    };
    // A button hosted elsewhere does not vanish with this panel's ancestors, so their visibility
    // is checked by hand up to, but not including, the root.
    bool ancestorsShown = true;
    for (YControl* c = GetParent(); c && !c->IsRoot(); c = c->GetParent())
        if (!c->IsVisible()) ancestorsShown = false;
    showIfChanged(m_collapseButton, !collapsed);
    showIfChanged(m_container, !collapsed);
    showIfChanged(m_expandButton, collapsed && (!m_expandHostedElsewhere || ancestorsShown));
    showIfChanged(this, !(m_expandHostedElsewhere && collapsed));
    // m_shown is the state last applied and m_collapsed the wanted one; the difference decides
    // whether a new layout is due.
    const bool changed = m_shown != collapsed;
    if (collapsed) {
        if (changed) {
            minClientSize = {1, 1};
            // With no layout and no other host to place it, the expand button itself becomes the
            // client control of the collapsed panel.
            SetClientControl(m_expandLayout || m_expandHostedElsewhere ? nullptr : m_expandButton);
        }
    } else {
        SetClientControl(m_container);
    }
    m_shown = collapsed;
    if (m_ratiosRemembered) {
        // The remembered ratios are written back on each call, so ratios an owner assigns to the
        // panel after the first Update do not last.
        const YSize ratios = collapsed ? m_collapsedRatios : m_expandedRatios;
        layoutRatioX = ratios.width;
        layoutRatioY = ratios.height;
    }
    if (changed) Relayout();
}

void YCollapsiblePanel::OnToggle() {
    if (!m_ratiosRemembered) Refresh();
    m_collapsed = YBinding<bool>(!m_collapsed.Get());
    YControl* window = GetWindow();
    // Both sizes are taken before Update changes the layout; the resizing below is worked out
    // against them.
    const YSize before = window ? window->GetSize() : YSize{};
    const YSize minimalBefore = window ? window->GetMinimalSize() : YSize{};
    Update();
    if (window && (flags & kResizeWindow)) {
        if (m_collapsed.Get()) {
            YSize shrink = m_recordedChange;
            // The negative start value means that no expansion has been measured yet. The drop in
            // the window's minimal size is used instead: from 300x400 to 300x250 gives {0, 150},
            // and a 500x600 window becomes 500x450.
            if (shrink.width < 0 && shrink.height < 0) {
                const YSize minimal = window->GetMinimalSize();
                shrink = {std::max(minimalBefore.width - minimal.width, 0),
                          std::max(minimalBefore.height - minimal.height, 0)};
            }
            window->SetSize({std::max(before.width - std::max(shrink.width, 0), 0),
                             std::max(before.height - std::max(shrink.height, 0), 0)});
        }
        window->Relayout();
        if (!m_collapsed.Get()) {
            const YSize after = window->GetSize();
            // What the window grew by while expanding is kept, so that the next collapse gives
            // back the same amount: 500x450 growing to 500x600 records {0, 150}.
            m_recordedChange = {std::max(after.width - before.width, 0), std::max(after.height - before.height, 0)};
        }
    }
    PostChange();
}

// Unlike OnToggle this posts no change and does not touch m_recordedChange.
void YCollapsiblePanel::SetPanelCollapsed(bool collapsed) {
    m_collapsed = YBinding<bool>(collapsed);
    Update();
}

void YCollapsiblePanel::Actualise() {
    // Catches a value that was changed without Update, as LoadWindowState does.
    if (m_shown != m_collapsed.Get()) Update();
    YControl::Actualise();
}

// A change of the parent's state puts the panel back to expanded; the parts are updated only if it
// was collapsed.
void YCollapsiblePanel::OnParentStateChanged() {
    YControl::OnParentStateChanged();
    const bool wasCollapsed = m_collapsed.Get();
    m_collapsed = YBinding<bool>(false);
    if (wasCollapsed) Update();
}

bool YCollapsiblePanel::SaveWindowState(YXMLItem& item) {
    YControl::SaveWindowState(item);
    YVariant v;
    v.SetInt8(m_collapsed.Get() ? 1 : 0);
    item.SetAttribute(YHashedString(YString("CollapsedState")), v);
    return true;
}

// Only the value is set here, any non-zero number meaning collapsed; the parts follow at the next
// Actualise.
void YCollapsiblePanel::LoadWindowState(const YXMLItem& item) {
    YControl::LoadWindowState(item);
    const YXMLAttributeNode* node = item.FindAttribute(YHashedString(YString("CollapsedState")));
    // A state saved without the key loads as collapsed.
    m_collapsed = YBinding<bool>(node ? node->GetValue().ToInt32() != 0 : true);
}

void RegisterPanels(YGUITypeRegistry& registry) { registry.RegisterElement(YString("panel"), &MakePanel); }
