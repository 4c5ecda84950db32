#include "audio/painting/YSpectrogramParameters.h"

#include "audio/buffer/YSampleBuffer.h"
#include "core/YException.h"
#include "gui/drawing/raster/YBitmap.h"
#include "platform/ProcessorTopology.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/module/YSystem.h"

#include <algorithm>

YSpectrogramParameters::YSpectrogramParameters()
    : colors{YColor::FromArgb(0x00000000), YColor::FromArgb(0xFF143C78), YColor::FromArgb(0xFFBE6E00),
             YColor::FromArgb(0xFFFFBE00), YColor::FromArgb(0xFFFFFFFF)} {}

// Every paint waited for its tasks, so none of them still runs here.
YSpectrogramParameters::~YSpectrogramParameters() = default;

void DrawSampleSpectrogram(YSpectrogramParameters& parameters, const YSampleBuffer& buffer, YBitmap& bitmap) {
    if (bitmap.GetHeight() < 1 || bitmap.GetWidth() < 1) throw YException("Bitmap is not initialized.");
    if (buffer.GetLength() < 1 || buffer.GetChannelCount() < 1 || SpectrogramFrameSize(buffer.GetSampleRate()) < 4) {
        bitmap.Fill(YColor::FromArgb(0x00000000));
        return;
    }
    const int32_t columns = parameters.vertical ? bitmap.GetHeight() : bitmap.GetWidth();
    YThreadPool& pool = GetSystem().GetGeneralPool();
    // Tasks queued on a pool without workers would be waited for for ever; the pool may also have
    // been stopped since the tasks were made.
    if (pool.GetWorkerCount() == 0) pool.Create(false, -1);
    if (parameters.tasks.GetCount() < 1) {
        // The painting thread only waits, so it leaves its own processor to the tasks.
        const int32_t threads = platform::HardwareThreadCount();
        const int32_t count = threads >= 3 ? threads - 1 : 1;
        for (int32_t i = 0; i < count; ++i) {
            auto task = std::make_unique<YSpectrogramTask>(parameters);
            parameters.tasks.Add(task.get());
            task.release();
        }
    }
    const uint32_t used = static_cast<uint32_t>(std::min(parameters.tasks.GetCount(), columns));
    const uint32_t total = static_cast<uint32_t>(columns);
    for (uint32_t i = 0; i < used; ++i) {
        YSpectrogramTask* task = parameters.tasks[static_cast<int32_t>(i)];
        task->Assign(buffer, bitmap, static_cast<int32_t>(uint64_t{i} * total / used),
                     static_cast<int32_t>(uint64_t{i + 1} * total / used));
        pool.AddTask(task, 0, true);
    }
    for (uint32_t i = 0; i < used; ++i) parameters.tasks[static_cast<int32_t>(i)]->WaitUntilIdle(false);
}
