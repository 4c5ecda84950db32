#pragma once

#include "core/text/YString.h"

#include <cstdint>

class YXMLItem;

// The global GUI settings: process-wide values that the whole toolkit reads, kept in "GPU.xml"
// directly in the maker's user data folder. The members start at their initial values; a key that
// the file lacks takes its absent value when the file is read. Booleans are bytes, so a stored 2
// stays 2. Read and written on the GUI thread; other threads only read.
struct YGlobalSettings {
    int32_t enable = 1; // "Enable": 0 software drawing, 1 OpenGL, 2 OpenGL without off-screen buffer
    uint8_t hdpi = 1;
    int32_t fps = 40;
    uint8_t enablePluginKeyboardInput = 1;
    uint8_t enableScrollingWithoutCtrl = 0;
    uint8_t forwardPluginKeyboardInput = 1;
    uint8_t pluginSleepOnSilence = 1;
    uint8_t checkForUpdates = 1;
    uint8_t saturationAntialiasing = 1;
    int32_t samplePreloadingLength = 1;
    int32_t sampleMaxMemory = 10000;
    uint8_t sampleMinimizeSize = 1;
    uint8_t disableYBX = 0;
    int32_t parallelLoadingThreads = 4;
    YString sampleRoot;
    uint8_t tabletMode = 0;
    uint8_t usePerformanceCores = 1;
    uint8_t colorize = 1;
    uint8_t colorizePanels = 1;
    uint8_t defaultCollapsePluginToolbar = 1;
    uint8_t silenceWhenBusy = 0;
    uint8_t rightClickDefault = 0;
    uint8_t storeResampledFiles = 1;

    // Read-only keys: read after the others, never written by this program.
    int32_t doc = 0;
    uint8_t compatibilityCheck = 0;
    uint8_t secretFeatures = 0;
    uint8_t testFeatures = 0;
    uint8_t toolbarAlways = 0;
};

// The process-wide settings.
YGlobalSettings& GetGlobalSettings();

// The parent of the program-files folder joined with "Samples" ("Samples" alone when that folder
// cannot be resolved): default and fallback of "SampleRoot". Computed once.
const YString& GetDefaultSampleRoot();

// Direction of one pass over the keys: bit 0 of write set = store the settings into the item.
struct YSettingsDirection {
    uint8_t write = 0;
    YXMLItem* item = nullptr;
};

// Visits the keys of the main group in their fixed order. Reading sets every setting from the item
// (its absent value when the attribute is missing); writing stores every setting that differs
// from its absent value and removes the attribute of every other one. A conversion or item failure
// throws and leaves the later keys untouched. Reading also hands "DisableYBX" and
// "UsePerformanceCores" to the document savers and the worker pools.
void SerializeGlobalSettings(const YSettingsDirection& direction);

// The path of "GPU.xml" in the maker's user data folder.
YString GetGPUSettingsPath();

// Reads "GPU.xml" when the window system is created: the main group, then the read-only keys. A
// missing or unreadable file changes nothing; a failure part-way keeps what was read before it.
void ReadGPUSettings();

// Writes "GPU.xml" as XML text: the file as it stands (a fresh "GPU" element when it cannot be
// read), so the read-only keys and the keys of other programs survive, with the main group stored
// over it. Failures throw; the window system restarts its tick afterwards.
void WriteGPUSettings();

// Back to the initial values (and the default sample root computed again), for tests.
void ResetGlobalSettingsForTesting();
