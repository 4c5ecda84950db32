/*
 * Builds the popup menu for an envelope graph and carries out what is chosen in it. The
 * constructor fills the menu through Build, whose panels depend on how many target points the
 * caller passed. Controls are bound to member fields, and their change handlers copy those fields
 * into the target points or the envelope. Most point edits go through LockedEdit, which holds the
 * envelope's lock for the edit and notifies the graph after releasing it. Insert and Clear instead
 * end the popup with a modal result, which ExecuteMenu hands to FinishMenu. The target list holds
 * raw pointers into the envelope, so replacing points requires the list to be collected again.
 */
#include "graph/editors/YEnvelopeGraphMenu.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/values/YRandomState.h"
#include "graph/editors/YEnvelopeGraph.h"
#include "graph/editors/YEnvelopeEditor.h"
#include "graph/editors/YEnvelopeKindValue.h"
#include "graph/editors/YEnvelopeMenuPictures.h"
#include "graph/editors/YGraphEditor.h"
#include "gui/control/YCaptionButton.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YMenuItem.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/controls/selector/YItemSelector.h"
#include "gui/drawing/text/YFormattedText.h"
#include "gui/values/controls/YValueControls.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/module/YSystem.h"

#include <memory>
#include <string>

#include <algorithm>

using namespace yenvelopeflags;

namespace {

// A draw of the program's generator; its largest output counts as 0, as in the program's other
// uniform draws.
uint32_t NextRandom() {
    const uint32_t r = GetRandomState().Draw();
    // OnRandomize scales this value by about 2/(2^32 - 1), so folding the largest draw to 0 keeps
    // the scaled number just below 2 and the final factor below +1.
    return r == 0xFFFFFFFFu ? 0 : r;
}

// Changes one flag and leaves the others as they are: flags 5 with bit 2 on gives 7, and flags 5
// with bit 4 off gives 1.
void SetFlag(YEnvelopePoint& p, uint8_t bit, bool on) {
    p.flags = static_cast<uint8_t>(on ? p.flags | bit : p.flags & ~bit);
}

} // namespace

// Returns a reference to one editor shared by all menus, so assigning through it installs the step
// editor. It is created on the first call, and OnStepSequencer does nothing further while it is
// empty.
YEnvelopeGraphMenu::StepEditor& YEnvelopeGraphMenu::GetStepEditor() {
    static StepEditor editor;
    return editor;
}

// The graph and the target vector are kept by pointer, so both must outlive the menu. The vector
// is also written to, since OnGlobalChange collects the targets into it again. A null owner gives
// a menu without a window, and a null click leaves the default position for a later insert.
YEnvelopeGraphMenu::YEnvelopeGraphMenu(YControl* owner, YEnvelopeGraph& graph, const YPoint* click,
                                       std::vector<YEnvelopePoint*>& targets, bool insert)
    : YControl(WindowTag{}, owner ? owner->GetWindow() : nullptr, YString("EnvelopeMenu")),
      ownerControl(owner),
      envelope(graph.GetEnvelope()),
      envelopeGraph(&graph),
      targetPoints(&targets),
      clickPosition(click ? *click : YPoint{}) {
    // The clamped kind is written back to the envelope itself, so opening the menu can change it:
    // 5 becomes 2 and -1 becomes 0.
    envelope->kind = std::clamp(envelope->kind, 0, 2);
    // A failure leaves the entries built so far; the caller shows that menu.
    RunGuarded("YEnvelopeGraphMenu::YEnvelopeGraphMenu", [&] { Build(insert); });
}

YEnvelopeGraphMenu::~YEnvelopeGraphMenu() = default;

// The order matters here. The locked targets are counted before BuildSwitches reads the count, and
// the fields taken from the first target are set before the panels that bind to them are built.
void YEnvelopeGraphMenu::Build(bool insert) {
    SetHelpText(YString(
        "<name>Envelope graph menu</name> provides additional features which are used to edit the graph. Open the "
        "menu using right mouse button in the graph. Please note that if you select some points in the graph, or "
        "click on a point for example, the menu will be different and will cover only those features related to "
        "the selected set of points."));
    presets.SetTarget(envelopeGraph, YString("yenvelope"), this, YString());
    // The randomizer stands before the bar, whose own "Random" loads a stored preset.
    presets.CreateRandomButton(*this, true, true);
    CreateEnvelopePresetBar(presets, *this, 1, true);
    presets.OnPresetLoaded.ConnectUnique<&YEnvelopeGraphMenu::OnPresetLoaded>(this);
    for (YEnvelopePoint* p : *targetPoints)
        if (p->flags & kLocked) ++lockedCount;
    const size_t n = targetPoints->size();
    YString caption;
    // The test for all points comes before the test for one, so an envelope with a single point
    // that is targeted reads "Properties of all points". With 3 targets out of 5 the caption is
    // "Properties of 3 points".
    if (static_cast<int32_t>(n) == envelope->GetCount()) {
        caption = YString("Properties of all points");
    } else if (n == 1) {
        caption = YString("Point properties");
    } else {
        caption = YString("Properties of ");
        caption.Append(YString::FromInteger(static_cast<int64_t>(n)));
        caption.Append(YString(" points"));
    }
    SetCaption(caption, 2);
    AddCloseButton(YSharedText());
    // The label and the selector share the first row, above the switches.
    new YSideLayout(this, YSideLayout::kTop);
    auto kind = std::make_unique<YEnvelopeKindValue>(envelope->kind);
    modeSelector = new YItemSelector(this, YString("Mode"), new YSelectorValueAdapter(std::move(kind)), true, true);
    AddLabelToLayout(YSharedText("Mode", 0), modeSelector);
    modeSelector->SetStyleVariant(4);
    modeSelector->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnGlobalChange(); });
    BuildSwitches();
    BuildButtons(insert);
    hasPointPanels = n >= 1;
    if (n >= 1) {
        // The panels show the state of the first target only. Other targets may differ, and they
        // keep their own values until a handler writes the shown value to the whole list.
        const YEnvelopePoint& first = *(*targetPoints)[0];
        // The type serves as the selected index in a list of kEnvelopePointTypeCount items, so it
        // is brought into that range first.
        curveType = std::clamp(first.type, 0, kEnvelopePointTypeCount - 1);
        integralCurvature = (first.flags & kIntegralCurvature) != 0;
        lockSides = (first.flags & kLockSides) != 0;
        proportional = (first.flags & kProportional) != 0;
        fasterSmoothing = first.smoothingType == 1;
        // The first icon's size tells whether the set has been drawn. This must run before
        // BuildCurvaturePanel, which passes the icons' addresses to the list items.
        if (curveIcons[0].GetWidth() == 0 || curveIcons[0].GetHeight() == 0) DrawCurveIcons(curveIcons);
        BuildCurvaturePanel();
        BuildSmoothingPanel();
    }
    EnablePointGroup();
}

void YEnvelopeGraphMenu::BuildSwitches() {
    const size_t n = targetPoints->size();
    // The switch is on only when the locked count equals the number of targets: 2 locked out of 3
    // shows as off. Switching it then writes the same state to all three.
    locked = lockedCount == static_cast<int32_t>(n) ? 1 : 0;
    snapX = envelope->SnapToGridX ? 1 : 0;
    snapY = envelope->SnapToGridY ? 1 : 0;
    auto* row = new YSideLayout(this, YSideLayout::kTop);
    // The state is taken by reference because the check box is bound to it. Pass a member of the
    // menu, not a local, since the box stays in use after this function returns.
    auto makeSwitch = [&](const char* name, const char* caption, int8_t& state, const char* help) {
        auto* box = new YCheckBox(this, YString::FromCString(name), YSharedText(caption, 0),
                                  YBinding<int8_t>::To(state));
        box->minClientSize.height = 32;
        box->SetHelpText(YString::FromCString(help));
        row->AddChild(box);
        return box;
    };
    lockedSwitch = makeSwitch("Locked", "Locked", locked,
                              "<name>Locked</name> switch makes the selected/all points locked, so they cannot be "
                              "moved or changed.");
    lockedSwitch->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnLockChange(); });
    static const char* const kSnapHelp[2] = {
        "<name>Snap to grid X</name> activates the snap to grid feature. Alternatively you can press "
        "<control>Alt</control> while dragging a point or selection.",
        "<name>Snap to grid Y</name> activates the snap to grid feature. Alternatively you can press "
        "<control>Alt</control> while dragging a point or selection."};
    // Each axis gets a switch for snapping, and inside that switch a small button which opens the
    // choice of grid units for the same axis.
    for (int32_t axis = 0; axis < 2; ++axis) {
        YCheckBox* box = makeSwitch(axis == 0 ? "SnaptogridX" : "SnaptogridY",
                                    axis == 0 ? "Snap to grid X" : "Snap to grid Y", axis == 0 ? snapX : snapY,
                                    kSnapHelp[axis]);
        box->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnGlobalChange(); });
        (axis == 0 ? snapXSwitch : snapYSwitch) = box;
        auto* inside = new YSideLayout(box, YSideLayout::kLeft);
        YSharedText icon;
        MakeSharedIconText(icon, axis == 0 ? 56 : 57, 0);
        auto* button = new YButton(box, YString(axis == 0 ? "SnapX" : "SnapY"), icon);
        if (axis == 0) {
            button->useParentHelp = true;
        } else {
            button->SetHelpText(YString("<name>Snap</name> button activates the snap to grid feature. Alternatively "
                                        "you can press <control>Alt</control> while dragging a point or selection."));
        }
        button->GetClickEvent(kClick).Add([this, axis](YControl&) { OnSnapUnits(axis); });
        inside->AddChild(button);
    }
}

// Both help and action may be null. A null action suits buttons that only carry a modal result.
// The member pointer is copied into the click handler, so the caller's table need not live on.
YButton* YEnvelopeGraphMenu::AddButton(YControl* parent, const char* name, const char* caption, const char* help,
                                       void (YEnvelopeGraphMenu::*action)()) {
    auto* button = new YButton(parent, YString::FromCString(name), YSharedText(caption, 0));
    if (help) button->SetHelpText(YString::FromCString(help));
    if (action) button->GetClickEvent(kClick).Add([this, action](YControl&) { (this->*action)(); });
    return button;
}

void YEnvelopeGraphMenu::BuildButtons(bool insert) {
    const size_t n = targetPoints->size();
    auto* row2 = new YSideLayout(this, YSideLayout::kTop);
    if (insert) {
        YButton* b = AddButton(this, "Insert", "Insert points",
                               "<name>Insert point</name> button creates a point at mouse position.", nullptr);
        b->SetStyleVariant(4);
        // There is no click action here. The value becomes the popup's result, and FinishMenu
        // inserts the point once the popup has returned.
        b->modalValue = kModalInsert;
        b->Enable(envelope->GetCount() < envelopeGraph->maximumPointCount);
        row2->AddChild(b);
    }
    YButton* steps = AddButton(this, "StepSequencer", "Step sequencer",
                               "<name>Step sequencer</name> button generates the envelope from step sequencer.",
                               &YEnvelopeGraphMenu::OnStepSequencer);
    steps->SetStyleVariant(4);
    row2->AddChild(steps);
    if (n >= 1) {
        YButton* clear = AddButton(this, "", "Clear points", "<name>Clear points</name> button deletes all points.",
                                   nullptr);
        clear->SetStyleVariant(4);
        clear->modalValue = kModalClear;
        // Deleting is offered only while the envelope has more points than its minimum. FinishMenu
        // also keeps targets that are fixed on either axis.
        clear->Enable(envelope->GetCount() > envelopeGraph->minimumPointCount);
        row2->AddChild(clear);
    }
    auto* row3 = new YSideLayout(this, YSideLayout::kTop);
    static const char* const kFormat =
        " CSV file is a simple text format, which has multiple lines with X and Y coordinates delimited by ';'. "
        "For example: <p>0.275;0.2<p>0.438;0.5<p>0.775;0.67";
    // The help texts are named locals because the table below stores their c_str() pointers. They
    // must live until the loop over the table has finished.
    const std::string exportHelp = std::string("<name>Export CSV</name> feature lets you export the graph to a CSV file.") + kFormat;
    const std::string importHelp =
        std::string("<name>Import CSV</name> feature lets you select a CSV file and imports the graph points from it.") + kFormat;
    std::string expressionHelp =
        "<name>Expression evaluator</name> lets you generate points based on a mathematic formula. The only input "
        "variable is 'x', so as an example you may write 'ln(x^3 + 1) - sin(x*x)'.<p><p>";
    // The field least is the smallest number of targets for which an entry is shown. Distributing
    // needs 3, since with two points there is none between the ends to move, while entries with 0
    // appear even without targets.
    struct Entry {
        size_t least;
        const char* caption;
        const char* help;
        void (YEnvelopeGraphMenu::*action)();
    };
    const Entry entries[] = {
        {3, "Distribute points", "<name>Distribute points</name> button makes all points equally spaced.",
         &YEnvelopeGraphMenu::OnDistribute},
        {1, "Randomize", "<name>Randomize</name> button slightly modifies the Y coordinates.",
         &YEnvelopeGraphMenu::OnRandomize},
        {1, "Mirror X", "<name>Mirror X</name> button inverts the X coordinates of all points.",
         &YEnvelopeGraphMenu::OnInvertX},
        {1, "Mirror Y", "<name>Mirror Y</name> button inverts the Y coordinates of all points.",
         &YEnvelopeGraphMenu::OnInvertY},
        {0, "Export CSV", exportHelp.c_str(), &YEnvelopeGraphMenu::OnExportCSV},
        {0, "Import CSV", importHelp.c_str(), &YEnvelopeGraphMenu::OnImportCSV},
        {0, "Expression evaluator", nullptr, &YEnvelopeGraphMenu::OnExpressionEvaluator},
        {0, "Analyse audio",
         "<name>Analyse audio</name> lets you analyse a portion of an audio file at specified intervals, extract its "
         "level envelope and use those levels to construct the graph's curve.",
         &YEnvelopeGraphMenu::OnAnalyseAudio},
    };
    for (const Entry& entry : entries) {
        if (n < entry.least) continue;
        YButton* b = AddButton(this, "", entry.caption, entry.help, entry.action);
        // A null help marks the entry whose text has to be put together at run time, from the
        // local string and the named text on expressions. AddButton has set no help for it.
        if (!entry.help) {
            YString help = YString::FromCString(expressionHelp.c_str());
            help.Append(GetSystem().GetNamedText(YString("F_Expressions")));
            b->SetHelpText(help);
        }
        row3->AddChild(b);
    }
}

void YEnvelopeGraphMenu::BuildCurvaturePanel() {
    auto* holder = new YSideLayout(this, YSideLayout::kTop);
    auto* panel = new YPanel(this, YString("Curvature"), true);
    panel->SetCaption(YString("Curvature"), 2);
    holder->AddChild(panel);
    // Panels in this group are switched on and off together by EnablePointGroup.
    pointGroup.push_back(panel);
    auto* top = new YSideLayout(panel, YSideLayout::kTop);
    curveTypeSelector = new YItemSelector(panel, YString("Value"), nullptr, false, false);
    for (int32_t i = 0; i < kEnvelopePointTypeCount; ++i) {
        YSharedText item;
        MakeSharedMaskText(item, kEnvelopePointTypes[i].name, &curveIcons[i], 1, 3);
        item.Edit().alignmentFlags = 9;
        curveTypeSelector->AddItem(item);
    }
    curveTypeSelector->SetSelected(YBinding<int32_t>::To(curveType), false);
    curveTypeSelector->GetNotifyEvent(kOnChange).Add([this](YControl&) { OnCurvatureChange(); });
    top->AddChild(curveTypeSelector);
    auto* second = new YSideLayout(panel, YSideLayout::kTop);
    YButton* clear = CreateDescribedButton(panel, YString("Clear"), YString("Clear curvature"),
                                           YString("Sets the curvature to the default value, a straight line."));
    clear->GetClickEvent(kClick).Add([this](YControl&) { OnClearCurvature(); });
    second->AddChild(clear);
    integralCurvatureButton = new YCaptionButton(YString("IntegralCurvature"), YSharedText("Integral curvature", 0),
                                                 true, YBinding<bool>::To(integralCurvature));
    integralCurvatureButton->helpText = YString(
        "<name>Integral curvature</name> makes the multi-curvature modes such as rectangles always have an integral "
        "number of items, e.g. 1, 2, 3, ... rectangles. If you disable this, it will be also possible to have for "
        "example 2.3 rectangles, which will however cause a discontinuity.");
    integralCurvatureButton->events[0].Add([this](YControl&) { OnIntegralCurvature(); });
    panel->AddCaptionButton(integralCurvatureButton);
}

void YEnvelopeGraphMenu::BuildSmoothingPanel() {
    auto* holder = new YSideLayout(this, YSideLayout::kTop);
    auto* panel = new YPanel(this, YString("Smoothing"), true);
    panel->SetCaption(YString("Smoothing"), 2);
    holder->AddChild(panel);
    pointGroup.push_back(panel);
    struct Toggle {
        const char* name;
        const char* caption;
        bool* state;
        const char* help;
        void (YEnvelopeGraphMenu::*action)();
        YCaptionButton** store;
    };
    const Toggle toggles[] = {
        {"LockSides", "Lock sides", &lockSides,
         "<name>Lock sides</name> makes the smoothing factor equal on both sides.",
         &YEnvelopeGraphMenu::OnLockSidesChange, &lockSidesButton},
        {"Proportional", "Proportional", &proportional,
         "<name>Proportional</name> makes the smoothing area size defined by the smaller side.",
         &YEnvelopeGraphMenu::OnProportionalChange, &proportionalButton},
        {"FasterSmoothness", "Faster smoothing", &fasterSmoothing,
         "<name>Faster smoothing</name> enables slightly faster algorithm, which can however often cause "
         "unnecessary curving.",
         &YEnvelopeGraphMenu::OnSmoothnessCheckChange, &fasterSmoothingButton},
    };
    for (const Toggle& t : toggles) {
        auto* button = new YCaptionButton(YString::FromCString(t.name), YSharedText(t.caption, 0), true,
                                          YBinding<bool>::To(*t.state));
        button->helpText = YString::FromCString(t.help);
        // The handler runs after the local table is gone, so it captures a copy of the member
        // pointer rather than the reference t.
        const auto action = t.action;
        button->events[0].Add([this, action](YControl&) { (this->*action)(); });
        panel->AddCaptionButton(button);
        *t.store = button;
    }
    auto* row = new YSideLayout(panel, YSideLayout::kTop);
    YButton* clear = CreateDescribedButton(panel, YString("Clear"), YString("Clear smoothing"),
                                           YString("Sets the smoothing length to zero, thus smoothing is disabled."));
    clear->GetClickEvent(kClick).Add([this](YControl&) { OnClearSmoothing(); });
    row->AddChild(clear);
}

// Point panels are usable for kinds 0 and 1 and disabled for kind 2. The kind is read again on
// each call, so OnGlobalChange calls this to follow a change of mode.
void YEnvelopeGraphMenu::EnablePointGroup() {
    for (YControl* control : pointGroup) control->Enable(envelope->kind != 2);
}

void YEnvelopeGraphMenu::OnPresetLoaded(YNotifyEventArgs&) { OnGlobalChange(); }

// Shows the choices modally and passes the result to the other overload. Image 93 marks the
// current setting and 92 the rest. The item value is the number of units itself, with 0 for
// "Disable".
void YEnvelopeGraphMenu::OnSnapUnits(int32_t axis) {
    const int32_t current = axis == 0 ? envelope->OverrideUnitsX : envelope->OverrideUnitsY;
    YPopupMenu popup(this, YString("SnapUnits"));
    popup.AddItem(new YMenuItem(YString("Disable"), current == 0 ? 93 : 92, 0, false));
    for (int32_t units = 3; units <= 16; ++units)
        popup.AddItem(new YMenuItem(YString::FromInteger(units), current == units ? 93 : 92, units, false));
    popup.ExecuteAt(*this, GetMousePosition());
    // A popup closed without a choice has no chosen row. It is passed on as -1, which keeps it
    // apart from 0, the value that disables the override.
    OnSnapUnits(axis, popup.GetChosenRow() ? static_cast<int32_t>(popup.GetResult()) : -1);
}

// Makes a button whose caption is formatted text, with a bold title above a description. Both
// strings are put into the markup as they are, so any tags in them would be read as markup.
YButton* CreateDescribedButton(YControl* parent, const YString& name, const YString& title, const YString& description) {
    auto* button = new YButton(parent, name, YSharedText());
    YString markup("<p><b>");
    markup.Append(title);
    markup.Append(YString("</b><p>"));
    markup.Append(description);
    YSharedText caption;
    auto formatted = std::make_unique<YFormattedText>();
    formatted->SetText(markup);
    MakeSharedFormattedText(caption, std::move(formatted));
    caption.Edit().alignmentFlags = 1;
    button->SetCaption(caption);
    return button;
}

void YEnvelopeGraphMenu::Notify() {
    envelopeGraph->NotifyEnvelopeChanged();
    if (ownerControl) ownerControl->Invalidate();
}

// Runs an edit of the envelope under its exclusive lock, then tells the graph. A return inside the
// edit leaves only that lambda, so an edit that finds nothing to do still counts as done and is
// still notified. With globalAfter, OnGlobalChange runs before the notification.
template <class Edit> void YEnvelopeGraphMenu::LockedEdit(const YString& context, Edit edit, bool globalAfter) {
    // The edit and the notification are guarded apart: a failed edit (the lock could not be taken)
    // skips the notification, and a failure of the notification leaves the edit done. Neither
    // leaves the handler; what is not the framework's own exception is reported under its name.
    bool edited = false;
    RunGuarded(context, [&] {
        // The guard lives only as long as this lambda, so the lock is released before
        // OnGlobalChange and Notify run below.
        YLockGuard guard(envelope->lock, true, kEnvelopeExclusive);
        edit();
        edited = true;
    });
    if (!edited) return;
    RunGuarded(context, [&] {
        if (globalAfter) OnGlobalChange();
        Notify();
    });
}

// Copies the snap switches from the menu to the envelope, not the other way, then collects the
// targets again. Pointers taken from the target list before this call should not be used after it.
void YEnvelopeGraphMenu::OnGlobalChange() {
    RunGuarded(YString("YEnvelopeGraphMenu::OnGlobalChange"), [&] {
        envelope->SnapToGridX = snapX != 0;
        envelope->SnapToGridY = snapY != 0;
        envelope->AdvanceStamp();
        envelopeGraph->CollectMenuPoints(*targetPoints);
        EnablePointGroup();
        if (ownerControl) ownerControl->Invalidate();
    });
}

void YEnvelopeGraphMenu::OnSnapUnits(int32_t axis, int32_t chosen) {
    if (chosen < 0) return;
    // The override is either 0 or from 3 to 16: a choice of 2 turns it off, and 20 would become
    // 16.
    const int32_t units = chosen < 3 ? 0 : std::min(chosen, 16);
    (axis == 0 ? envelope->OverrideUnitsX : envelope->OverrideUnitsY) = units;
    if (ownerControl)
        if (auto* editor = dynamic_cast<YGraphEditor*>(ownerControl)) envelopeGraph->UpdateGridOverrides(*editor);
    if (ownerControl) ownerControl->Invalidate();
}

void YEnvelopeGraphMenu::OnLockChange() {
    LockedEdit(YString("YEnvelopeGraphMenu::OnLockChange"), [&] {
        for (YEnvelopePoint* p : *targetPoints) SetFlag(*p, kLocked, locked != 0);
    });
}

// Spaces the inner targets evenly between the first and last, which stay in place. The list is
// expected in X order. For X values 0, 0.1, 0.9 and 1 the step is 1/3, giving 0, 0.333, 0.667 and
// 1.
void YEnvelopeGraphMenu::OnDistribute() {
    LockedEdit(YString("YEnvelopeGraphMenu::OnDistribute"), [&] {
        const size_t n = targetPoints->size();
        if (n <= 2) return;
        const double first = (*targetPoints)[0]->x, last = (*targetPoints)[n - 1]->x;
        for (size_t i = 1; i + 1 < n; ++i)
            (*targetPoints)[i]->x = first + static_cast<double>(i) * (last - first) / static_cast<double>(n - 1);
        envelope->SortPoints();
    });
}

void YEnvelopeGraphMenu::OnRandomize() {
    LockedEdit(YString("YEnvelopeGraphMenu::OnRandomize"), [&] {
        const double range = envelope->MaxY - envelope->MinY;
        // This walks the whole envelope, not the target list, and passes over points whose Y is
        // fixed.
        for (int32_t i = 0; i < envelope->GetCount(); ++i) {
            YEnvelopePoint& p = envelope->GetPoint(i);
            if (p.flags & kYFixed) continue;
            // The bracket runs from -1 to just below 1, so a point moves by at most a tenth of the
            // Y range. With a range of 1, a draw of 0 gives -0.1 and a draw of 3221225472 gives
            // about +0.05. The sum is not clamped here; Validate is called after the loop.
            p.y += 0.1 * range * (NextRandom() * 4.656612874161595e-10 - 1);
        }
        envelope->SortPoints();
        envelope->Validate();
    });
}

// Reflects the targets about the middle of the X range: in a range of 10 to 20, X 12 becomes 20 -
// (12 - 10) = 18. Since this reverses the order of the points, they are sorted, and the final true
// makes OnGlobalChange collect the targets again.
void YEnvelopeGraphMenu::OnInvertX() {
    LockedEdit(
        YString("YEnvelopeGraphMenu::OnInvertX"),
        [&] {
            std::vector<YEnvelopePoint*>& t = *targetPoints;
            for (YEnvelopePoint* p : t)
                if (!(p->flags & kXFixed)) p->x = envelope->MaxX - (p->x - envelope->MinX);
            // End points with a fixed X cannot trade places, so they exchange their Y values
            // instead. Without this the inner points would be mirrored while the ends kept the old
            // shape.
            if (t.size() >= 2 && (t.front()->flags & kXFixed) && (t.back()->flags & kXFixed))
                std::swap(t.front()->y, t.back()->y);
            envelope->SortPoints();
            envelope->Validate();
        },
        true);
}

// Reflects Y in the same way: in a range of 0 to 1, 0.2 becomes 0.8. X is untouched, so no sorting
// is needed.
void YEnvelopeGraphMenu::OnInvertY() {
    LockedEdit(YString("YEnvelopeGraphMenu::OnInvertY"), [&] {
        for (YEnvelopePoint* p : *targetPoints)
            if (!(p->flags & kYFixed)) p->y = envelope->MaxY - (p->y - envelope->MinY);
    });
}

void YEnvelopeGraphMenu::OnCurvatureChange() {
    LockedEdit(YString("YEnvelopeGraphMenu::OnCurvatureChange"), [&] {
        for (YEnvelopePoint* p : *targetPoints) p->type = curveType;
    });
}

void YEnvelopeGraphMenu::OnClearCurvature() {
    LockedEdit(YString("YEnvelopeGraphMenu::OnClearCurvature"), [&] {
        for (YEnvelopePoint* p : *targetPoints) p->cx = p->c = 0;
    });
}

void YEnvelopeGraphMenu::OnIntegralCurvature() {
    LockedEdit(YString("YEnvelopeGraphMenu::OnIntegralCurvature"), [&] {
        for (YEnvelopePoint* p : *targetPoints) SetFlag(*p, kIntegralCurvature, integralCurvature);
    });
}

void YEnvelopeGraphMenu::OnLockSidesChange() {
    LockedEdit(YString("YEnvelopeGraphMenu::OnLockSidesChange"), [&] {
        for (YEnvelopePoint* p : *targetPoints) SetFlag(*p, kLockSides, lockSides);
    });
}

void YEnvelopeGraphMenu::OnProportionalChange() {
    LockedEdit(YString("YEnvelopeGraphMenu::OnProportionalChange"), [&] {
        for (YEnvelopePoint* p : *targetPoints) SetFlag(*p, kProportional, proportional);
    });
}

void YEnvelopeGraphMenu::OnSmoothnessCheckChange() {
    LockedEdit(YString("YEnvelopeGraphMenu::OnSmoothnessCheckChange"), [&] {
        for (YEnvelopePoint* p : *targetPoints) p->smoothingType = fasterSmoothing ? 1 : 0;
    });
}

void YEnvelopeGraphMenu::OnClearSmoothing() {
    LockedEdit(YString("YEnvelopeGraphMenu::OnClearSmoothing"), [&] {
        for (YEnvelopePoint* p : *targetPoints) p->SmoothX1 = p->SmoothX2 = 0;
    });
}

void YEnvelopeGraphMenu::OnStepSequencer() {
    YEnvelopeGraph& g = *envelopeGraph;
    // A negative count means the graph has no step pattern yet. It then starts with 8 steps at the
    // envelope's base value. The pattern is stored in the graph, so it outlives this menu.
    if (g.stepCount < 0) {
        g.stepCount = 8;
        for (double& v : g.stepValues) v = static_cast<float>(envelope->baseValue);
    }
    RunGuarded(YString("YEnvelopeGraphMenu::OnStepSequencer"), [&] {
        StepEditor& editor = GetStepEditor();
        // The editor works on the graph's own count and values. If it returns false, the
        // envelope's points are left alone and the menu stays open.
        if (!editor || !editor(*this, g.stepCount, g.stepValues)) return;
        ApplySteps();
        if (IsRunningModal()) EndModal(1);
    });
}

// Replaces all points of the envelope with the step pattern. The n steps need n + 1 points,
// because the last step must reach the end of the X range.
void YEnvelopeGraphMenu::ApplySteps() {
    YEnvelopeGraph& g = *envelopeGraph;
    // The lower limit also keeps the division by n below from dividing by zero.
    const int32_t n = std::clamp(g.stepCount, 2, 32);
    LockedEdit(YString("YEnvelopeGraphMenu::OnStepSequencer"), [&] {
        YEnvelope& e = *envelope;
        const int32_t count = e.GetCount();
        // The fixed flags of the end points are read before the points are deleted and put on the
        // new ends afterwards. A single old point counts as the first only, so the new last point
        // is then not fixed in X.
        const uint8_t firstFixed = count > 0 ? e.GetPoint(0).flags & kXFixed : 0;
        const uint8_t lastFixed = count > 1 ? e.GetPoint(count - 1).flags & kXFixed : 0;
        e.points.DeleteAll();
        e.AdvanceStamp();
        for (int32_t i = 0; i <= n; ++i) {
            // With 4 steps over 0 to 1 the X values are 0, 0.25, 0.5, 0.75 and 1. The index stops
            // at n - 1, so the closing point repeats the value of the last step.
            auto* p = new YEnvelopePoint((e.MaxX - e.MinX) * (static_cast<double>(i) / n) + e.MinX,
                                         g.stepValues[std::min(i, n - 1)], 0.0);
            p->type = 8;
            e.AppendPoint(p);
        }
        SetFlag(e.GetPoint(0), kXFixed, firstFixed != 0);
        SetFlag(e.GetPoint(n), kXFixed, lastFixed != 0);
    });
    // The target list still holds pointers to the points that were replaced, so it must be renewed
    // before any other handler uses it.
    RefreshTargets();
}

void YEnvelopeGraphMenu::ExecuteMenu() {
    RunGuarded("YEnvelopeGraphMenu::ExecuteMenu", [&] { FinishMenu(PopupAtCursor()); });
}

// Acts on the popup's result after the menu has closed. Results other than insert and clear need
// nothing more, as the other buttons do their work in their click handlers.
void YEnvelopeGraphMenu::FinishMenu(int32_t result) {
    if (result == kModalInsert) {
        // Inserting needs a graph editor as the owner. With any other owner, or none, no point is
        // added, but the input is still reset.
        if (auto* editor = dynamic_cast<YGraphEditor*>(ownerControl))
            envelopeGraph->InsertPointAt(*editor, 0, clickPosition.x, clickPosition.y, 0, false);
        envelopeGraph->GetInput(0).Reset();
        return;
    }
    if (result != kModalClear) return;
    try {
        {
            YLockGuard guard(envelope->lock, true, kEnvelopeExclusive);
            for (YEnvelopePoint* p : *targetPoints) {
                // A point fixed on either axis is kept, even though it is among the targets.
                if (p->flags & (kXFixed | kYFixed)) continue;
                int32_t index = -1;
                // The index is looked up again for each target, because every removal shifts the
                // points behind it. With points A, B and C, removing A moves C from index 2 to 1.
                for (int32_t i = 0; i < envelope->GetCount(); ++i)
                    if (&envelope->GetPoint(i) == p) index = i;
                envelope->RemovePoint(index, false, true);
            }
        }
        // Called after the inner block has ended, so the lock is no longer held while the graph is
        // notified.
        Notify();
    } catch (const YException&) {
        // A target that is gone ends the deletion; what was removed stays removed.
    }
}
