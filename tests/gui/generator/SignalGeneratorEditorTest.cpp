// The editor control: its construction by type name, the buttons that change the model, the edit
// relay from knobs to the generator and its document, the saved state, and clean destruction.

#include "GeneratorEditorSupport.h"

#include "graph/editors/YGraphEditor.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/generator/YSignalWaveViewer.h"
#include "gui/values/controls/YRotaryControl.h"
#include "gui/window/YTimer.h"
#include "gui/window/YWin32WindowSystem.h"
#include "platform/window/WindowCore.h"
#include "xml/YXMLItem.h"

#include "core/streams/YMemoryStream.h"
#include "gui/dialogs/windows/docs/YDocumentationContext.h"
#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using generatortest::GeneratorEditors;

namespace {

// A key of the saved generator document, in the element when one is named; -999 when missing.
double SavedValue(YSignalGeneratorEditor& editor, const char* key, const char* element = nullptr) {
    YXMLItem state(YString("state"));
    editor.SaveWindowState(state);
    YXMLItem* value = state.FindSubItem(YString("value"));
    if (value && element) value = value->FindSubItem(YString::FromCString(element));
    if (!value || !value->HasAttribute(key)) return -999;
    return value->GetCachedAttribute().ToDouble();
}

} // namespace

TEST_F(GeneratorEditors, TheTypeNameMakesAnEditorHoldingTheDefaultSine) {
    RegisterSignalGeneratorEditor(EnsureTypeRegistry());
    YControl* host = MakeStyledWindow("host", {500, 400});
    YXMLItem item(YString("control"));
    YVariant type;
    type.SetText(YString("signalgeneratoreditor"));
    item.SetAttribute("type", type);
    YControl* made = YGUITypeRegistry::CreateFromDescription(EnsureTypeRegistry(), host, item, false);
    auto* created = dynamic_cast<YSignalGeneratorEditor*>(made);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetGenerator().activeSettings.value, 5.0);
    EXPECT_NEAR(created->GetGenerator().GetWave()[2048], 1.0f, 1e-3);
    EXPECT_EQ(created->GetControlType(), YControl::kDisplay);
}

TEST_F(GeneratorEditors, QuickShapeButtonsSetThePositionAndRenderIt) {
    YSignalGeneratorEditor& e = OpenEditor();
    int32_t positionEvents = 0;
    struct Counter : YEventTarget {
        int32_t* count;
        void On(YNotifyEventArgs&) { ++*count; }
    } counter;
    counter.count = &positionEvents;
    e.GetGenerator().GetValueEvent(YSignalGenerator::kShapePositionChanged).Connect<&Counter::On>(&counter);
    const std::pair<const char*, double> cases[] = {{"tri", 1}, {"saw", 13}, {"rect", 11}, {"sin", 5}};
    for (const auto& [name, position] : cases) {
        SCOPED_TRACE(name);
        int32_t changes = 0;
        e.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
        ClickOn(Find(&e, name));
        EXPECT_EQ(e.GetGenerator().editedSettings.value, position);
        EXPECT_EQ(e.GetGenerator().activeSettings.value, position);
        EXPECT_EQ(SavedValue(e, "value"), position == 5 ? -999 : position);
        EXPECT_EQ(changes, 1);
        e.GetNotifyEvent(YControl::kOnChange).Clear();
    }
    EXPECT_EQ(positionEvents, 4);
    ClickOn(Find(&e, "tri"));
    YString caption;
    e.shapeKnob->GetValue()->GetDisplayText(caption);
    EXPECT_EQ(Narrow(caption), "Triangle");
    // The rendered wave is the triangle: its peak a quarter of the way in.
    EXPECT_NEAR(e.GetGenerator().GetWave()[2048], 1.0f, 1e-2);
    EXPECT_NEAR(e.GetGenerator().GetWave()[1024], 0.5f, 2e-2);
}

TEST_F(GeneratorEditors, ModeButtonsSwapThePanelsAndConvertEndsInHarmonics) {
    YSignalGeneratorEditor& e = OpenEditor();
    EXPECT_TRUE(e.normalPanel->IsVisible());
    EXPECT_FALSE(e.harmonicsPanel->IsVisible());
    ClickOn(e.harmonicsButton);
    EXPECT_EQ(e.GetGenerator().Mode, YSignalGenerator::kModeHarmonics);
    EXPECT_FALSE(e.normalPanel->IsVisible());
    EXPECT_TRUE(e.harmonicsPanel->IsVisible());
    EXPECT_FALSE(e.normalButton->IsSwitched());
    EXPECT_TRUE(e.harmonicsButton->IsSwitched());
    EXPECT_FALSE(e.convertButton->IsEnabled());
    ClickOn(e.normalButton);
    EXPECT_EQ(e.GetGenerator().Mode, YSignalGenerator::kModeNormal);
    EXPECT_TRUE(e.normalPanel->IsVisible());
    EXPECT_FALSE(e.harmonicsPanel->IsVisible());
    EXPECT_TRUE(e.convertButton->IsEnabled());

    ClickOn(Find(&e, "saw"));
    ClickOn(e.convertButton);
    EXPECT_EQ(e.GetGenerator().Mode, YSignalGenerator::kModeHarmonics);
    EXPECT_TRUE(e.harmonicsPanel->IsVisible());
    // A saw's harmonics fall as 1/k: the second is clearly below the first, and both are there.
    const float* magnitudes = e.GetGenerator().editedHarmonics.magnitudes;
    EXPECT_GT(magnitudes[0], magnitudes[1]);
    EXPECT_GT(magnitudes[1], 0.1f);
}

TEST_F(GeneratorEditors, AStyleChangeShowsTheModeTheGeneratorIsIn) {
    YSignalGeneratorEditor& e = OpenEditor();
    e.GetGenerator().Mode = YSignalGenerator::kModeHarmonics;
    ASSERT_TRUE(e.normalPanel->IsVisible());
    // The window system re-applies the style to every window that uses it; the editor brings its
    // mode controls up to date with the generator.
    windows->UpdateStyle(&window->GetWindowStyle());
    EXPECT_FALSE(e.normalPanel->IsVisible());
    EXPECT_TRUE(e.harmonicsPanel->IsVisible());
    EXPECT_TRUE(e.harmonicsButton->IsSwitched());
    EXPECT_FALSE(e.normalButton->IsSwitched());
    EXPECT_FALSE(e.convertButton->IsEnabled());
}

TEST_F(GeneratorEditors, AKnobEditReachesModelAndDocumentWithOneNotification) {
    YSignalGeneratorEditor& e = OpenEditor();
    const std::tuple<YKnob*, const char*, const char*> knobs[] = {
        {e.customKnob, "EnvelopeDepth", nullptr}, {e.stepKnob, "StepDepth", "Step"}, {e.smoothKnob, "Smoothness", nullptr}};
    for (const auto& [knob, key, element] : knobs) {
        SCOPED_TRACE(key);
        int32_t changes = 0;
        e.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
        knob->StepByUnits(100, false);
        EXPECT_EQ(changes, 1);
        const double edited = knob->GetValue()->GetPosition();
        EXPECT_GT(edited, 0.0);
        EXPECT_NEAR(SavedValue(e, key, element), edited, 1e-12);
        e.GetNotifyEvent(YControl::kOnChange).Clear();
    }
    EXPECT_EQ(e.GetGenerator().activeSettings.StepDepth, e.GetGenerator().editedSettings.StepDepth);
    EXPECT_EQ(e.GetGenerator().activeSettings.Smoothness, e.GetGenerator().editedSettings.Smoothness);
}

TEST_F(GeneratorEditors, AModelChangeFromElsewhereIsShownWithoutEchoingBack) {
    YSignalGeneratorEditor& e = OpenEditor();
    int32_t changes = 0;
    e.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    e.GetGenerator().editedSettings.value = 13;
    YNotifyEventArgs args;
    e.GetGenerator().GetValueEvent(YSignalGenerator::kShapePositionChanged).ExecuteImmediately(args);
    YString caption;
    e.shapeKnob->GetValue()->GetDisplayText(caption);
    EXPECT_EQ(Narrow(caption), "Saw");
    EXPECT_EQ(changes, 0);
}

TEST_F(GeneratorEditors, SignalTypeChoiceSetsTheExactPositionAndRenders) {
    YSignalGeneratorEditor& e = OpenEditor();
    YPopupMenu* menu = e.BuildSignalTypeMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Narrow(menu->GetName()), "SignalTypeMenu");
    e.OnSignalTypeChosen(11);
    EXPECT_EQ(e.GetGenerator().editedSettings.value, 11.0);
    EXPECT_EQ(e.GetGenerator().activeSettings.value, 11.0);
    EXPECT_NEAR(e.GetGenerator().GetWave()[100], 1.0f, 1e-3);
    // No selection reads as a large number and changes nothing.
    e.OnSignalTypeChosen(1000);
    EXPECT_EQ(e.GetGenerator().editedSettings.value, 11.0);
}

namespace {
// Types keys into whatever has the keyboard once the menu's run has begun (its timer falls due
// inside the run); ends the run itself should the keys not end it.
class KeysInTheRun : public YTimer {
public:
    explicit KeysInTheRun(std::vector<uint32_t> keys) : m_keys(std::move(keys)) {
        Start(10);
        platform::window::AdvanceManualClock(10);
    }
    void OnTimer() override {
        if (!m_typed) {
            m_typed = true;
            for (uint32_t key : m_keys) {
                platform::window::InjectKey(key, true, 0);
                platform::window::InjectKey(key, false, 0);
            }
        } else if (++m_idle > 50) {
            Stop();
            // Only a run still going is ended: once the menu has gone, the window in front is the editor's.
            if (YControl* window = CurrentModalWindow()) window->EndModal(YControl::kModalCancel);
        }
        platform::window::AdvanceManualClock(10);
    }

private:
    std::vector<uint32_t> m_keys;
    bool m_typed = false;
    int32_t m_idle = 0;
};
} // namespace

// The viewer's right click opens the shape menu; the row chosen with the keyboard is the shape
// the generator gets, and Escape leaves the shape as it was.
TEST_F(GeneratorEditors, TheShapeChosenInTheMenuIsTheShapeTheGeneratorGets) {
    YSignalGeneratorEditor& e = OpenEditor();
    // The menu is a grid of four columns: Down and Up move by a whole row.
    constexpr uint32_t kEnter = 13, kEscape = 27, kEnd = 35, kUp = 38, kDown = 40;
    struct Case {
        const char* name;
        std::vector<uint32_t> keys;
        double shape;
    };
    const Case cases[] = {
        {"first row", {kEnter}, 0},
        {"the last row, then one row up", {kEnd, kUp, kEnter}, 11},
        {"escape keeps the shape", {kDown, kDown, kEscape}, 11},
        {"three rows down", {kDown, kDown, kDown, kEnter}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeysInTheRun keys(c.keys);
        Click(window, CentreOf(e.GetViewer()), 1);
        Pump();
        Tick();
        ASSERT_NE(e.GetSignalTypeMenu(), nullptr);
        EXPECT_FALSE(e.GetSignalTypeMenu()->IsVisible());
        EXPECT_EQ(e.GetGenerator().editedSettings.value, c.shape);
        EXPECT_EQ(e.GetGenerator().activeSettings.value, c.shape);
    }
}

TEST_F(GeneratorEditors, TheSinePictureFollowsTheShape) {
    YSignalGeneratorEditor& e = OpenEditor();
    YBitmap* picture = e.GetShapePicture(5);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetWidth(), 61);
    ASSERT_EQ(picture->GetHeight(), 41);
    const YColor* pixels = picture->GetPixels();
    auto opaque = [&](int32_t x, int32_t y) { return pixels[y * 61 + x].alpha == 255; };
    EXPECT_TRUE(opaque(15, 0));  // the top a quarter of the way across
    EXPECT_TRUE(opaque(46, 40)); // the bottom three quarters across
    EXPECT_TRUE(opaque(0, 20));
    EXPECT_EQ(e.GetShapePicture(5), picture);
}

TEST_F(GeneratorEditors, TheSignalTypeMenuShowsFourPicturesARowInTheMenusColour) {
    YSignalGeneratorEditor& e = OpenEditor();
    // The menu is a window of its own and paints with the style the GUI module installs for all.
    SetDefaultStyle(style.get());
    YPopupMenu* menu = e.BuildSignalTypeMenu();
    SetDefaultStyle(nullptr);
    EXPECT_EQ(menu->GetColumnCount(), 4);
    ASSERT_EQ(menu->GetCount(), 16);
    // The outline takes the menu style's colour 1 as the menu paints itself (a light grey here,
    // where the fixed white of before would fail).
    YColor expected;
    style->GetColor(menu, menu->GetPaintState(), expected, 1);
    const YBitmap* picture = e.GetShapePicture(5);
    const YColor top = picture->GetPixels()[15];
    EXPECT_EQ(top.alpha, 255);
    // The outline is blended in the overlay mode: within a few steps of the colour.
    EXPECT_NEAR(top.red, expected.red, 4);
    EXPECT_NEAR(top.green, expected.green, 4);
    EXPECT_NEAR(top.blue, expected.blue, 4);
    const YColor corner = picture->GetPixels()[60];
    EXPECT_EQ(corner.alpha, 0) << "the space around the wave stays clear";
}

TEST_F(GeneratorEditors, SavedStateCarriesTheGeneratorBothWays) {
    YSignalGeneratorEditor& first = OpenEditor();
    first.GetGenerator().editedSettings.value = 7.5;
    first.GetGenerator().editedSettings.Phase = 0.25;
    first.GetGenerator().editedSettings.StepDepth = 0.5;
    first.OnEdit();
    YXMLItem state(YString("state"));
    first.SaveWindowState(state);

    YControl* other = MakeStyledWindow("other", {500, 400});
    auto* second = new YSignalGeneratorEditor(other, YString("Editor"));
    second->LoadWindowState(state);
    EXPECT_EQ(second->GetGenerator().activeSettings.value, 7.5);
    EXPECT_EQ(second->GetGenerator().activeSettings.Phase, 0.25);
    EXPECT_EQ(second->GetGenerator().activeSettings.StepDepth, 0.5);
    for (int32_t i = 0; i < YSignalGenerator::kPeriod; i += 97)
        ASSERT_EQ(second->GetGenerator().GetWave()[i], first.GetGenerator().GetWave()[i]) << i;

    // A state without the generator's item loads the defaults.
    YXMLItem empty(YString("state"));
    second->LoadWindowState(empty);
    EXPECT_EQ(second->GetGenerator().activeSettings.value, 5.0);
}

TEST_F(GeneratorEditors, AStateSavedAgainKeepsNothingOfTheOlderSave) {
    YSignalGeneratorEditor& e = OpenEditor();
    window->saveSubControlState = true;
    e.enableSaveState = true;
    YXMLItem preset(YString("preset"));
    struct Route {
        const char* name;
        std::function<void()> save;
        std::function<void()> load;
    };
    const Route routes[] = {
        {"window state file", [&] { window->SaveWindowStateFile(); },
         [&] { ASSERT_TRUE(window->LoadWindowStateFile()); }},
        {"window preset", [&] { ASSERT_TRUE(window->SavePreset(preset, 0, nullptr, true, YString())); },
         [&] { window->LoadPreset(preset, nullptr); }},
    };
    for (const Route& route : routes) {
        YSignalGenerator& g = e.GetGenerator();
        g.Invert = true;
        g.Mode = YSignalGenerator::kModeHarmonics;
        route.save();
        g.Invert = false;
        g.Mode = YSignalGenerator::kModeNormal;
        route.save();
        g.Invert = true;
        route.load();
        EXPECT_FALSE(e.GetGenerator().Invert) << route.name;
        EXPECT_EQ(e.GetGenerator().Mode, YSignalGenerator::kModeNormal) << route.name;
    }
    std::remove(Narrow(window->GetWindowStatePath()).c_str());
}

TEST_F(GeneratorEditors, HarmonicCountsFromADocumentAreKeptInsideTheTables) {
    YSignalGeneratorEditor& e = OpenEditor();
    YXMLItem state(YString("state"));
    YXMLItem& value = state.GetOrAddSubItem(YString("value"));
    YVariant v;
    v.SetText(YString("Harmonics"));
    value.SetAttribute("Mode", v);
    v.SetInt32(100000);
    value.GetOrAddSubItem(YString("Harmonics")).SetAttribute("Count", v);
    e.LoadWindowState(state);
    EXPECT_TRUE(e.harmonicsPanel->IsVisible());
    EXPECT_EQ(e.GetHarmonicGraphs().magnitudes.GetBarCount(), 256);
    window->InvalidateWholeWindow();
    YControl::PerformPaintDispatch(window);
    auto shot = std::make_unique<YBitmap>();
    EXPECT_TRUE(BackEnd()->TakeScreenshot(window, shot.get()));
}

TEST_F(GeneratorEditors, ClosingWithTheMenuAndPicturesMadeIsClean) {
    YSignalGeneratorEditor& e = OpenEditor();
    e.BuildSignalTypeMenu();
    e.GetViewer()->Invalidate();
    HeadlessWindows::Release(window);
    delete window;
    window = nullptr;
    SUCCEED();
}

TEST_F(GeneratorEditors, WithAnAssignableHostAnEditIsLeftToTheHost) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalGenerator& g = e.GetGenerator();
    YSignalGeneratorHost host;
    g.hostObject = &host;
    struct Host : YEventTarget {
        int32_t applied = 0;
        void On(YNotifyEventArgs&) { ++applied; }
    } listener;

    // Nobody listens: nothing is posted, nothing applied, but the editor still tells its owner.
    int32_t changes = 0;
    e.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    e.customKnob->StepByUnits(100, false);
    EXPECT_TRUE(g.applyPending);
    EXPECT_EQ(g.activeSettings.EnvelopeDepth, 0.0);
    EXPECT_EQ(g.GetApplyRequestEvent().GetPendingCount(), 0);
    EXPECT_EQ(changes, 1);

    // With a listener one request is queued, and a second edit adds none.
    g.GetApplyRequestEvent().Connect<&Host::On>(&listener);
    e.customKnob->StepByUnits(100, false);
    e.stepKnob->StepByUnits(100, false);
    EXPECT_EQ(g.GetApplyRequestEvent().GetPendingCount(), 1);
    kwtest::RunWindowSystemTick();
    EXPECT_EQ(listener.applied, 1);

    // Not assignable: the edit applies at once.
    g.Assignable = false;
    e.smoothKnob->StepByUnits(100, false);
    EXPECT_EQ(g.activeSettings.Smoothness, g.editedSettings.Smoothness);
    EXPECT_GT(g.activeSettings.Smoothness, 0.0);
    g.hostObject = nullptr;
}

TEST_F(GeneratorEditors, PresetLoadedIntoTheGeneratorShowsInTheEditor) {
    YSignalGeneratorEditor& e = OpenEditor();
    YSignalGeneratorEditor* source = new YSignalGeneratorEditor(window, YString("Source"));
    source->GetGenerator().Mode = YSignalGenerator::kModeHarmonics;
    source->GetGenerator().harmonicCount = 8;
    YXMLItem preset(YString("preset"));
    source->GetGenerator().Serialize(YArchive{1, &preset});
    int32_t changes = 0;
    e.GetNotifyEvent(YControl::kOnChange).Add([&](YControl&) { ++changes; });
    ASSERT_TRUE(e.GetGenerator().GetPresetManager().ApplyPreset(preset, window));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(e.harmonicsPanel->IsVisible());
    EXPECT_FALSE(e.normalPanel->IsVisible());
    EXPECT_EQ(e.GetHarmonicGraphs().magnitudes.GetBarCount(), 8);
}

TEST_F(GeneratorEditors, HelpAndDocumentationHooks) {
    YSignalGeneratorEditor& e = OpenEditor();
    YXMLItem help(YString("help"));
    e.SaveHelpText(help);
    ASSERT_TRUE(help.HasAttribute("info"));
    EXPECT_EQ(Narrow(help.GetCachedAttribute().ToText()), "");

    e.GetGenerator().editedSettings.value = 13;
    e.ResetForDocumentation();
    EXPECT_EQ(e.GetGenerator().activeSettings.value, 5.0);
    EXPECT_EQ(e.GetGenerator().editedSettings.EnvelopeDepth, 0.25);
    EXPECT_EQ(e.GetGenerator().editedSettings.StepDepth, 0.25);
    EXPECT_EQ(e.GetGenerator().editedSettings.Smoothness, 0.5);
    EXPECT_EQ(e.GetGenerator().activeSettings.Smoothness, 0.0);

    ClickOn(Find(&e, "saw"));
    // The documentation's extra page describes the Harmonics panel, inside the editor's window,
    // which stays open.
    YMemoryStream page;
    const YTempFolder pictures;
    YDocumentationContext context(page, YString::FromCString((pictures.Path() + "/").c_str()), 0);
    e.AddDocumentation(context);
    const std::string written(reinterpret_cast<const char*>(page.GetData()), static_cast<size_t>(page.GetSize()));
    EXPECT_NE(written.find("Magnitudes graph"), std::string::npos) << written;
    EXPECT_TRUE(window->IsShownInTree()) << "documenting the panel closed the editor's window";
    EXPECT_EQ(e.GetGenerator().Mode, YSignalGenerator::kModeNormal);
    EXPECT_TRUE(e.normalPanel->IsVisible());
    EXPECT_FALSE(e.harmonicsPanel->IsVisible());
    EXPECT_GT(e.GetGenerator().editedHarmonics.magnitudes[1], 0.1f);
}

TEST_F(GeneratorEditors, CtrlWithTheViewersRightClickResetsThePhaseWithoutTheMenu) {
    YSignalGeneratorEditor& e = OpenEditor();
    e.GetGenerator().editedSettings.Phase = 0.3;
    e.OnEdit();
    constexpr uint32_t kControlKey = 0x11;
    platform::window::InjectKey(kControlKey, true, 0);
    Pump();
    ASSERT_NE(e.GetInputState() & YControlMessage::kControl, 0);
    e.OnSignalTypeClick();
    platform::window::InjectKey(kControlKey, false, 0);
    Pump();
    EXPECT_EQ(e.GetGenerator().editedSettings.Phase, 0.0);
    EXPECT_EQ(e.GetGenerator().activeSettings.Phase, 0.0);
    EXPECT_EQ(e.GetSignalTypeMenu(), nullptr);
}

TEST_F(GeneratorEditors, TheHarmonicCountIsAStepRotatorShowingItsCountWhole) {
    YSignalGeneratorEditor& e = OpenEditor();
    ClickOn(e.harmonicsButton);
    ASSERT_TRUE(e.harmonicsPanel->IsVisible());
    window->LayoutWindow();
    // A compact value button: no knob picture for the count to stand on.
    YRotaryControl* rotator = e.harmonicsRotator;
    EXPECT_EQ(rotator->GetControlType(), YControl::kValue);
    auto& style = dynamic_cast<YStyle&>(rotator->GetStyle());
    const YFontFace* face = style.GetFont(rotator->GetFontIndex(), rotator, 0).GetFace();
    ASSERT_NE(face, nullptr);
    EXPECT_GE(rotator->GetSize().height, face->GetLineHeight());
    const YRect panel = e.harmonicsPanel->GetRectInWindow();
    const YRect own = rotator->GetRectInWindow();
    EXPECT_GE(own.left, panel.left);
    EXPECT_LE(own.right, panel.right);
    EXPECT_GE(own.top, panel.top);
    EXPECT_LE(own.bottom, panel.bottom);
}

TEST(PhaseTransform, ReadsAndBendsPhasesAsAPlainLoopDoes) {
    // A period with its guard samples: one before entry 0 repeating the last, two after it.
    constexpr int32_t n = 8192;
    std::vector<float> storage(n + 3);
    for (int32_t i = 0; i < n; ++i) storage[i + 1] = static_cast<float>(std::sin(2 * M_PI * i / n) + 0.3 * std::cos(6 * M_PI * i / n));
    storage[0] = storage[n];
    storage[n + 1] = storage[1];
    storage[n + 2] = storage[2];
    const float* entry0 = storage.data() + 1;
    auto at = [&](int64_t k) { return static_cast<double>(entry0[((k % n) + n) % n]); };
    auto linear = [&](double phase) {
        const double s = phase * n;
        const double k = std::floor(s);
        return at(static_cast<int64_t>(k)) + (at(static_cast<int64_t>(k) + 1) - at(static_cast<int64_t>(k))) * (s - k);
    };
    auto cubic = [&](double phase) {
        const double s = phase * n;
        const auto k = static_cast<int64_t>(std::floor(s));
        const double f = s - static_cast<double>(k);
        const double y0 = at(k - 1), y1 = at(k), y2 = at(k + 1), y3 = at(k + 2);
        return y1 + 0.5 * f * (y2 - y0 + f * (2 * y0 - 5 * y1 + 4 * y2 - y3 + f * (3 * (y1 - y2) + y3 - y0)));
    };
    constexpr int32_t count = 200;
    std::vector<float> phases(count), parameters(count / 8 + 1);
    for (int32_t i = 0; i < count; ++i) phases[i] = static_cast<float>(i * 0.00497 + 0.0011);
    for (size_t j = 0; j < parameters.size(); ++j) parameters[j] = static_cast<float>(j) / static_cast<float>(parameters.size());
    struct Case {
        int32_t operation, flag;
        std::function<double(double phase, double parameter)> expected;
    };
    const Case cases[] = {
        {0, 0, [&](double p, double) { return linear(p); }},
        {0, 1, [&](double p, double) { return cubic(p); }},
        // The midpoint of the period moves to q.
        {1, 0, [&](double p, double c) {
             const double q = c * 0.98 + 0.01;
             return linear(p <= q ? p * 0.5 / q : (p - q) * 0.5 / (1 - q) + 0.5);
         }},
    };
    for (const Case& c : cases) {
        std::vector<float> out(count, -7.0f);
        ApplyPhaseTransform(&entry0, c.operation, out.data(), phases.data(), parameters.data(), 3, count, c.flag);
        for (int32_t i = 0; i < count; ++i)
            ASSERT_NEAR(out[i], c.expected(phases[i], parameters[i >> 3]), 2e-5)
                << "operation " << c.operation << " flag " << c.flag << " sample " << i;
    }
    // Operations past the last write nothing.
    for (int32_t operation : {30, 31, -1}) {
        std::vector<float> out(count, -7.0f);
        ApplyPhaseTransform(&entry0, operation, out.data(), phases.data(), parameters.data(), 3, count, 0);
        for (float v : out) ASSERT_EQ(v, -7.0f) << operation;
    }
}

// F1 over the editor shows the help of what it shows: the shown mode panel's text with its
// controls' texts, nothing of the hidden mode panel (the mode buttons share the panels' names).
TEST_F(GeneratorEditors, F1OverTheEditorGathersTheHelpOfTheShownModePanel) {
    YSignalGeneratorEditor& e = OpenEditor();
    // The mode panels' texts are the program's named texts, which the test suite does not carry.
    const YString normal("<name>Normal mode</name>"), harmonics("<name>Harmonics mode</name>");
    e.normalPanel->SetHelpText(normal);
    e.harmonicsPanel->SetHelpText(harmonics);
    const YString smooth = Find(&e, "Smooth")->GetHelpText();
    ASSERT_FALSE(smooth.IsEmpty());
    const YString editorHelp = e.GetContextHelpText();
    EXPECT_GE(editorHelp.Find(normal), 0);
    EXPECT_GE(editorHelp.Find(smooth), 0);
    EXPECT_LT(editorHelp.Find(harmonics), 0);
    // Over a part of the panel without help of its own, the panel speaks first.
    const YString panelHelp = Find(&e, "Trackers")->GetContextHelpText();
    EXPECT_EQ(panelHelp.Find(normal), 0);
    EXPECT_GE(panelHelp.Find(smooth), 0);
    EXPECT_EQ(Find(&e, "Smooth")->GetContextHelpText().Find(smooth), 0) << "a knob keeps its own help";
}
