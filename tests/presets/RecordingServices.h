/*
 * Stands in for the preset controls' services so that tests can run without windows. Calls that
 * would build or change controls do nothing or return null, while the progress window and the wait
 * cursor leave counts, titles and flags in public fields. A test installs an object with
 * SetPresetControlServices and reads the fields afterwards.
 */
#pragma once

#include "PresetTestSupport.h"

#include "presets/YPresetServices.h"

#include <memory>
#include <string>
#include <vector>

namespace presettest {

// Preset control services that record the progress window's life and the wait cursor.
class RecordingServices : public YPresetControlServices {
public:
    struct Progress : YPresetProgress {
        // Open lasts exactly as long as the object lives. The reference means the services must
        // outlive each progress object they hand out.
        explicit Progress(RecordingServices& owner) : recorder(owner) { recorder.open = true; }
        ~Progress() override { recorder.open = false; }
        void Advance() override { ++recorder.advances; }
        RecordingServices& recorder;
    };
    void Relayout(YControl&) override {}
    uint8_t GetInputState(YControl&) override { return 0; }
    void UpdatePresetBar(YPresetManager&, const YString&, bool) override {}
    void DestroyWindow(YControl&) override {}
    void RebuildWindow(YControl&) override {}
    YCaptionButton* CreatePresetBar(YPresetManager&, YControl&, int32_t, bool, bool, bool) override {
        return nullptr;
    }
    void CreateClipboardButtons(YPresetManager&, YControl&) override {}
    YCaptionButton* CreateRandomButton(YPresetManager&, YControl&, bool, bool) override { return nullptr; }
    int64_t RunPresetsMenu(YPresetManager&, YControl*, const std::vector<YString>&, bool) override { return -1; }
    std::unique_ptr<YPresetProgress> OpenProgress(YControl*, const YString& title, int32_t steps) override {
        // Title and step count are kept as one text, such as "Title/3".
        titles.push_back(Narrow(title) + "/" + std::to_string(steps));
        return std::make_unique<Progress>(*this);
    }
    void ShowPresetsWindow(YPresetManager&, YControl*, bool) override {}
    void BeginBusyCursor() override {
        ++busy;
        ++busyBegun;
    }
    void EndBusyCursor(YControl*) override { --busy; }

    std::vector<std::string> titles;
    // The number of cursors standing now, back at 0 once each begin has its end; busyBegun only
    // grows and so shows that a cursor was shown at all.
    int busy = 0;
    int busyBegun = 0;
    int advances = 0;
    bool open = false;
};

} // namespace presettest
