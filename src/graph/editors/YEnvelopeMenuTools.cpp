// The envelope menu's tools that read or rebuild the whole point list: CSV files, the formula and
// the audio level analysis.

#include "audio/buffer/YSampleBuffer.h"
#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/containers/YFileTypeList.h"
#include "core/streams/YStream.h"
#include "graph/editors/YEnvelopeGraph.h"
#include "graph/editors/YEnvelopeGraphMenu.h"
#include "graph/editors/YEnvelopePointsText.h"
#include "graph/editors/YEnvelopeToolWindows.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YCheckBox.h"
#include "gui/dialogs/windows/YMessageBox.h"
#include "gui/dialogs/windows/files/YFileSelectionWindow.h"
#include "system/streams/YFileStream.h"

#include <algorithm>
#include <cmath>

// Returns a reference to one function object shared by all menus, so assigning to it replaces the
// dialog everywhere. The chooser returns false when the dialog is not confirmed, and then leaves
// the choice as it was.
YEnvelopeGraphMenu::CSVFileChooser& YEnvelopeGraphMenu::GetCSVFileChooser() {
    static CSVFileChooser chooser = [](YEnvelopeGraphMenu& menu, bool saving, YCSVChoice& choice) {
        // Both windows keep their state under one name.
        YFileTypeList types;
        types.Add(YString("CSV files"), saving ? YString("csv") : YString("csv;txt"));
        if (saving) {
            YFileSelectionWindow window(&menu, YString("ImportCSV"), true, YString("Export a CSV file"), &types,
                                        YString(), 62);
            if (ExecuteDialog(window) != YControl::kModalOk) return false;
            choice.path = window.GetFilePath();
            return true;
        }
        YFileSelectionWindow window(&menu, YString("ImportCSV"), false, YString("Import a CSV file"), &types,
                                    YString(), 62);
        // The check box edits this local through its binding and starts out ticked. It is copied
        // to the choice only after confirmation.
        int8_t replace = 1;
        YControl* custom = window.GetCustomContainer();
        auto* row = new YSideLayout(custom, YSideLayout::kTop);
        auto* box = new YCheckBox(custom, YString("Replace"), YSharedText("Replace existing points", 0),
                                  YBinding<int8_t>::To(replace));
        box->SetHelpText(YString("<name>Replace existing points</name> option makes the import replace the existing "
                                 "points. If you switch this off, the new points will be added to the current set "
                                 "of points."));
        row->AddChild(box);
        if (ExecuteDialog(window) != YControl::kModalOk) return false;
        choice.path = window.GetFilePath();
        choice.replace = replace != 0;
        return true;
    };
    return chooser;
}

// Shared and replaceable like the file chooser. The runner must be given a menu whose
// envelopeGraph is set, since it is dereferenced at once.
YEnvelopeGraphMenu::ToolRunner& YEnvelopeGraphMenu::GetExpressionRunner() {
    static ToolRunner runner = [](YEnvelopeGraphMenu& menu) { RunExpressionWindow(menu, *menu.envelopeGraph); };
    return runner;
}

YEnvelopeGraphMenu::ToolRunner& YEnvelopeGraphMenu::GetAnalyserRunner() {
    static ToolRunner runner = [](YEnvelopeGraphMenu& menu) { RunLevelAnalyser(menu, *menu.envelopeGraph); };
    return runner;
}

void YEnvelopeGraphMenu::RefreshTargets() { envelopeGraph->CollectMenuPoints(*targetPoints); }

void YEnvelopeGraphMenu::OnExportCSV() {
    YCSVChoice choice;
    if (!GetCSVFileChooser()(*this, true, choice)) return;
    try {
        // The file is opened before the envelope is locked, so a path that cannot be opened never
        // holds up other users of the envelope. When an exception is thrown, the lock and the
        // stream are released before the message box appears.
        YFileStream file(choice.path, YFileStream::kWrite | YFileStream::kCreate);
        YLockGuard guard(envelope->lock, true, kEnvelopeShared);
        WriteEnvelopeCSV(*envelope, file);
    } catch (const YException& e) {
        ShowErrorMessage(this, e.GetMessage(), YString());
    }
}

// Returns the number of points read from the file, which need not be the envelope's count
// afterwards when points are added to existing ones. Exceptions are left to the caller.
int32_t YEnvelopeGraphMenu::ImportCSV(const YString& path, bool replace) {
    std::vector<YCSVPoint> points;
    {
        YFileStream file(path, YFileStream::kRead);
        // The file is read completely before the envelope is locked or changed, so a read error
        // leaves the existing points untouched.
        points = ReadEnvelopeCSV(file);
    }
    {
        YLockGuard guard(envelope->lock, true, kEnvelopeExclusive);
        StoreCSVPoints(*envelope, points, replace);
    }
    // Targets and listeners are updated after the exclusive lock has been released, and the
    // targets come first so that Notify finds them current.
    RefreshTargets();
    Notify();
    return static_cast<int32_t>(points.size());
}

void YEnvelopeGraphMenu::OnImportCSV() {
    YCSVChoice choice;
    if (!GetCSVFileChooser()(*this, false, choice)) return;
    try {
        const int32_t count = ImportCSV(choice.path, choice.replace);
        YString message = YString::FromInteger(count);
        message.Append(YString(" points have been imported."));
        ShowInformation(this, message, YString());
    } catch (const YException& e) {
        ShowErrorMessage(this, e.GetMessage(), YString());
    }
}

void YEnvelopeGraphMenu::OnExpressionEvaluator() {
    // An empty runner turns the tool off without an error.
    if (ToolRunner& runner = GetExpressionRunner()) {
        try {
            runner(*this);
        } catch (const YException& e) {
            ShowErrorMessage(this, e.GetMessage(), YString());
        }
    }
    // This also runs after a failure, because the runner may have changed the point list before it
    // threw.
    RefreshTargets();
}

void YEnvelopeGraphMenu::OnAnalyseAudio() {
    if (ToolRunner& runner = GetAnalyserRunner()) {
        try {
            runner(*this);
        } catch (const YException& e) {
            ShowErrorMessage(this, e.GetMessage(), YString());
        }
    }
    // As with the expression tool, the targets are collected again whether or not the runner
    // succeeded.
    RefreshTargets();
}

// Replaces the envelope's points with the peak levels of the first channel between start and end,
// given in seconds, using one point per block of detail seconds. At a rate of 44100 and a detail
// of 0.01 a block has 441 frames. A sample without channels or frames returns before the old
// points are deleted.
void AnalyseSampleLevels(YEnvelope& e, const YSampleBuffer& sample, double start, double end, double detail) {
    const int32_t length = sample.GetLength();
    if (sample.GetChannelCount() < 1 || length <= 0) return;
    const double rate = sample.GetSampleRate();
    // At least one frame per point, or the walk would not advance.
    const int64_t w = std::max<int64_t>(1, std::llround(rate * detail));
    YLockGuard guard(e.lock, true, kEnvelopeExclusive);
    e.points.DeleteAll();
    e.AdvanceStamp();
    // Both limits are held to existing frames. With 1000 frames at a rate of 1000, an end of 1.0
    // becomes frame 999.
    const int64_t s = std::clamp<int64_t>(std::llround(start * rate), 0, length - 1);
    const int64_t f1 = std::clamp<int64_t>(std::llround(end * rate), 0, length - 1);
    // Envelope width per frame. With x from 0 to 1 and 1000 frames between s and f1, t is 0.001,
    // and the block starting 250 frames after s gets x = 0.25.
    const double t = (e.MaxX - e.MinX) / static_cast<double>(f1 - s);
    const float* data = sample.GetChannel(0);
    double peak = 0;
    for (int64_t f = s; f < f1; f += w) {
        // Shortens the last block where the sample ends, so the inner loop does not read beyond
        // the channel data.
        const int64_t n = std::min<int64_t>(length - f, w);
        float level = 0;
        for (int64_t k = 0; k < n; ++k) level = std::max(level, std::fabs(data[f + k]));
        e.AppendPoint(new YEnvelopePoint(e.MinX + static_cast<double>(f - s) * t, level, 0.0));
        peak = std::max(peak, static_cast<double>(level));
    }
    // Until here y holds the raw level, because the peak is known only after the walk. Scaling
    // puts the loudest block at MaxY: with y from 0 to 1, levels of 0.2 and 0.5 become 0.4 and 1.
    // For silence the small divisor avoids a division by zero and the points stay at MinY.
    const double divisor = std::max(peak, 1e-10);
    for (int32_t i = 0; i < e.GetCount(); ++i)
        e.GetPoint(i).y = e.MinY + e.GetPoint(i).y * (e.MaxY - e.MinY) / divisor;
    e.SortPoints();
    e.Validate();
    e.AdvanceStamp();
}
