/*
 * The back end calls FakeControlServices, which answers mostly from the public fields of the
 * YControl it is given, or counts and stores the call there for a test to check. WindowTest
 * installs those services before it creates YWindows, starts the back end, and then gives the
 * services a pointer to it, because several of them ask the back end in turn. Tests make windows
 * with MakeWindow, inject input, run Pump and read the fields. DefaultCalls separately records
 * what reaches the default window procedure.
 */
#pragma once

// A stand-in for the control base: window controls that record what the back end hands them, and
// a fixture with a back end over the headless window layer on a hand-moved clock.

#include "core/text/YStringArray.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YControlServices.h"
#include "gui/window/YWin32WindowData.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/window/WindowCore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace pw = platform::window;

// Mostly plain data that tests set and read directly. Because window starts as this, a copied
// control would still name the original as its top-level window, so the fixture keeps each control
// at a fixed address.
class YControl {
public:
    YTaggedEntryTable<16> entries;
    YWindowControlState state;
    YControl* window = this; // the top-level window control
    // Null by default; MakeWindow points it at the window itself, and a test can redirect it to
    // another control.
    YControl* hit = nullptr; // what a hit test finds under any point
    bool popupOpen = false;
    int32_t answer = 1; // what routing this control's messages answers
    std::function<void(const YControlMessage&)> onMessage;
    std::vector<YControlMessage> received;
    // Runs parallel to received: the entry at an index belongs to the message at the same index,
    // so clear both together.
    std::vector<bool> bubbled;
    YWindowPoint screenPosition;
    YString caption;
    std::vector<std::pair<double, double>> scales;
    std::vector<YWindowPoint> resizes;
    YWindowPoint clientSize{200, 150};
    int dispatches = 0;         // paint dispatches into the window's drawer
    int wholeInvalidations = 0; // the whole window marked dirty by a paint
    int fullRepaints = 0;       // the next dispatch made to paint everything, without a system paint
    int invalidations = 0;      // whole-control invalidations by the tick
    int paintNows = 0;          // immediate paints asked by the tick
    std::function<void()> onPaintNow;
    std::function<void(YDrawer&)> painter;
    YColor frameTint{}; // what the window's style lays over a GPU frame
    std::vector<std::vector<YString>> drops;
    bool takesDrops = true;
    int activations = 0;
    int closeRequests = 0;
    int cursorUpdates = 0;
    int captureLosses = 0;
    int mouseLeaves = 0;
    bool inModalScope = true;
    YWindowPoint mousePosition;

    // The message is recorded before the callback runs, so anything the callback sends appears
    // later in the list. answer is read last, which lets the callback choose the result for the
    // message it is handling.
    int32_t Receive(const YControlMessage& message, bool bubble) {
        received.push_back(message);
        bubbled.push_back(bubble);
        if (onMessage) onMessage(message);
        return answer;
    }
    std::vector<int32_t> Types() const {
        std::vector<int32_t> types;
        for (const YControlMessage& m : received) types.push_back(m.type);
        return types;
    }
};

class FakeControlServices final : public YControlServices {
public:
    // Null until SetUp has started the back end, so services that go through it cannot be used
    // during that start.
    YWin32WindowSystem* backEnd = nullptr;
    double metricScale = 1.0;
    std::vector<YWindowPoint> pointerMoves;

    // A dispatched message is recorded with bubble false, so a false entry alone does not tell it
    // from one sent through SendMessage without bubbling.
    int32_t DispatchMessage(YControl* window, YControlMessage& message) override {
        return window->Receive(message, false);
    }
    int32_t SendMessage(YControl* control, YControlMessage& message, bool bubble) override {
        return control->Receive(message, bubble);
    }
    YControl* FindDeepestChildAt(YControl* window, YWindowPoint, bool) override { return window->hit; }
    void UpdateCursor(YControl* window) override { ++window->cursorUpdates; }
    bool IsInModalScope(YControl* window) override { return window->inModalScope; }
    // Also marks the state active, so a later GetWindowState reports the activation.
    void ActivateWindow(YControl* window) override {
        ++window->activations;
        window->state.active = true;
    }
    YWindowPoint GetWindowMousePosition(YControl* window) override {
        YWindowPoint p;
        backEnd->GetMousePosition(p, window);
        return p;
    }
    uint8_t GetInputState(YControl*) override {
        uint8_t state = 0;
        backEnd->GetInputState(state);
        return state;
    }
    // The requested point is recorded before it is forwarded, so the list shows requests and not
    // where the pointer ended up.
    void SetMousePosition(YControl* window, YWindowPoint point) override {
        pointerMoves.push_back(point);
        backEnd->SetMousePosition(window, point);
    }
    // The cast truncates toward zero, so half a unit is added with the sign of the value to round
    // halves away from zero. At scale 1.5, 3 gives 4.5, then 5.0, so 5; -3 gives -4.5, then -5.0,
    // so -5.
    int32_t ScaleMetric(YControl*, int32_t value) override {
        return static_cast<int32_t>(value * metricScale + (value >= 0 ? 0.5 : -0.5));
    }
    bool HasOpenPopup(YControl* control) override { return control->popupOpen; }
    void RequestClose(YControl* window) override { ++window->closeRequests; }
    void OnWindowResized(YControl* window, int32_t width, int32_t height) override {
        window->resizes.push_back({width, height});
    }
    void OnCaptureLost(YControl* window) override { ++window->captureLosses; }
    void OnMouseLeave(YControl* window) override { ++window->mouseLeaves; }
    // The list is recorded even when takesDrops makes the answer a refusal.
    bool DropFiles(YControl* window, const YStringArray& paths) override {
        std::vector<YString> list;
        for (int32_t i = 0; i < paths.GetCount(); ++i) list.push_back(paths[i]);
        window->drops.push_back(list);
        return window->takesDrops;
    }
    void ApplyWindowScale(YControl* window, double oldScale, double newScale) override {
        window->scales.push_back({oldScale, newScale});
    }
    YString GetCaption(YControl* window) override { return window->caption; }
    YTaggedEntryTable<16>& GetTaggedEntries(YControl* control) override { return control->entries; }
    // Returns a copy, so a caller cannot change the control's state through it.
    YWindowControlState GetWindowState(YControl* window) override { return window->state; }
    void SetModalResult(YControl* window, int32_t result) override { window->state.modalResult = result; }
    void SetScreenPosition(YControl* window, YWindowPoint position) override {
        window->screenPosition = position;
    }
    YControl* GetTopLevelWindow(YControl* control) override { return control->window; }
    YWindowPoint GetClientSize(YControl* window) override { return window->clientSize; }
    void InvalidateWholeWindow(YControl* window) override { ++window->wholeInvalidations; }
    void RequestFullRepaint(YControl* window) override { ++window->fullRepaints; }
    void Invalidate(YControl* control) override { ++control->invalidations; }
    // Nothing is painted unless the test supplies onPaintNow; otherwise the request is only
    // counted.
    void PaintNow(YControl* window) override {
        ++window->paintNows;
        if (window->onPaintNow) window->onPaintNow();
    }
    // The dispatch counts even without a painter. The drawer is fetched only when there is one,
    // and the painter is skipped if the back end returns no drawer.
    void PerformPaintDispatch(YControl* window) override {
        ++window->dispatches;
        if (window->painter)
            if (YDrawer* drawer = backEnd->GetWindowDrawer(window)) window->painter(*drawer);
    }
    void GetFrameTint(YControl* window, YColor& tint) override { tint = window->frameTint; }
};

class WindowTest : public ::testing::Test {
protected:
    // The order matters: the layer is reset and its clock fixed first, and the settings, error
    // observer and BeforeBackEnd hook are all in place before SetBackEnd runs.
    void SetUp() override {
        pw::ResetForTesting();
        pw::UseManualClock(true, 100000);
        SetControlServices(&services);
        windows = std::make_unique<YWindows>();
        windows->GetSettings() = settings;
        windows->SetErrorMessageObserverForTesting(&RecordErrorMessage);
        // The list is static and outlives a test. Clearing it before the back end starts drops old
        // entries but keeps errors reported during this start.
        ErrorMessages().clear();
        BeforeBackEnd();
        windows->SetBackEnd();
        backEnd = windows->GetBackEnd();
        services.backEnd = backEnd;
        GetMessagePumpCounter() = 1;
    }
    // The layer's set-up that the back end reads when it starts (monitors, DPI functions).
    virtual void BeforeBackEnd() {}
    // Native windows go first, while the back end and their controls still exist. The services
    // stay installed until YWindows is gone, and the controls are freed last, so calls made during
    // shutdown still find them.
    void TearDown() override {
        for (auto& window : controls) backEnd->DestroyNativeWindow(window.get());
        windows.reset();
        SetControlServices(nullptr);
        pw::ResetForTesting();
        controls.clear();
    }

    // A shown, active window control with a native window at the rectangle.
    YControl* MakeWindow(YWindowPoint position = {100, 100}, YWindowPoint size = {200, 150},
                         bool embedded = false) {
        // Held by pointer so that the returned address stays valid when a later window makes the
        // vector grow.
        controls.push_back(std::make_unique<YControl>());
        YControl* window = controls.back().get();
        window->hit = window;
        // Set directly and not through ActivateWindow, so it adds nothing to activations.
        window->state.active = true;
        window->state.embedded = embedded;
        window->clientSize = size;
        backEnd->CreateNativeWindow(window, YString("Test"), true, position, size, embedded);
        windows->AddWindow(window);
        backEnd->ShowNativeWindow(window);
        // Handles what creating and showing the window queued, so the resets below can drop those
        // records. Counters not listed there, such as activations and cursorUpdates, keep what
        // they gathered.
        Pump();
        window->received.clear();
        window->bubbled.clear();
        window->dispatches = 0;
        window->wholeInvalidations = 0;
        window->fullRepaints = 0;
        window->resizes.clear();
        return window;
    }
    pw::Handle Native(YControl* window) { return backEnd->GetNativeHandle(window); }
    // Repeats until a pass reports zero, so messages posted by handlers are handled too; passes of
    // 3, 1 and 0 return 4. A handler that posts a new message every time would keep this from
    // ending.
    int32_t Pump() {
        int32_t total = 0;
        while (int32_t n = backEnd->ProcessMessages()) total += n;
        return total;
    }
    int64_t Send(YControl* window, uint32_t message, uint64_t wParam = 0, int64_t lParam = 0) {
        return pw::SendMessage(Native(window), message, wParam, lParam);
    }
    // Moves the pointer to a client point of the window and clicks a button there.
    void Click(YControl* window, YWindowPoint client, int32_t button = 0) {
        // Injected moves take screen coordinates, so the client point is converted first. The move
        // comes before the press so that the button lands there. Click does not pump; the caller
        // does that.
        const pw::Point screen = pw::ClientToScreen(Native(window), {client.x, client.y});
        pw::InjectMouseMove(screen);
        pw::InjectMouseButton(button, true);
        pw::InjectMouseButton(button, false);
    }

    // Static because the observer is a plain function with no fixture instance to reach.
    static std::vector<YString>& ErrorMessages() {
        static std::vector<YString> messages;
        return messages;
    }
    static void RecordErrorMessage(const YString& text) { ErrorMessages().push_back(text); }

    // Assigned to YWindows during SetUp, so a test must change it before then, for example in a
    // derived fixture's constructor.
    YGUISettings settings;
    FakeControlServices services;
    std::unique_ptr<YWindows> windows;
    YWin32WindowSystem* backEnd = nullptr;
    std::vector<std::unique_ptr<YControl>> controls;
};

// Records the calls of the default window procedure.
struct DefaultCalls {
    static std::vector<uint32_t>& Messages() {
        static std::vector<uint32_t> messages;
        return messages;
    }
    // Keeps only the message number, so messages of different windows are not told apart.
    static void Observe(pw::Handle, uint32_t message, uint64_t, int64_t) { Messages().push_back(message); }
    // Use one at a time: instances share the static list, and destroying one removes the observer
    // for any other.
    DefaultCalls() {
        Messages().clear();
        pw::SetDefaultProcedureObserverForTesting(&Observe);
    }
    ~DefaultCalls() { pw::SetDefaultProcedureObserverForTesting(nullptr); }
    bool Saw(uint32_t message) const {
        for (uint32_t m : Messages())
            if (m == message) return true;
        return false;
    }
};
