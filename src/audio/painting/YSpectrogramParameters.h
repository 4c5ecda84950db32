#pragma once

#include "audio/Forward.h"
#include "audio/painting/YSpectrogramTask.h"
#include "core/containers/YPointerArray.h"
#include "core/values/YColor.h"

#include <cstdint>

class YBitmap;

// What a spectrogram shows, filled by its owner before every paint, and the worker tasks that paint
// it, made by the first paint and kept (with their plans and tables) until the block ends.
class YSpectrogramParameters {
public:
    YSpectrogramParameters();
    ~YSpectrogramParameters();
    YSpectrogramParameters(const YSpectrogramParameters&) = delete;
    YSpectrogramParameters& operator=(const YSpectrogramParameters&) = delete;

    // 0: time from left to right, frequency upwards; 1: time upwards, frequency from left to right.
    uint8_t vertical = 0;
    // The samples on which the first and the last time column are centred.
    int32_t firstSample = 0;
    int32_t lastSample = 2147483647;
    // The shown part of the frequency axis, 0 = 20 Hz to 1 = 20 kHz; the first row shows view low.
    double viewLow = 0.0;
    double viewHigh = 1.0;
    // The decibels at the two ends of the colour ramp; the owner sets both before painting.
    double levelFloor = 0.0;
    double levelCeiling = 0.0;
    // The ramp from the quietest level to the loudest.
    YColor colors[5];
    YOwnedArray<YSpectrogramTask> tasks;
};

// Paints every pixel of the bitmap with the spectrogram of the buffer's first channel, the columns
// shared out among the block's tasks on the general worker pool; returns when all are painted.
// Throws "Bitmap is not initialized." for a bitmap without pixels. A buffer without samples or
// channels, or with a sample rate too low for a spectrum, paints every pixel 0x00000000.
void DrawSampleSpectrogram(YSpectrogramParameters& parameters, const YSampleBuffer& buffer, YBitmap& bitmap);
