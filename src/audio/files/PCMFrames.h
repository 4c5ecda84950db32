#pragma once

#include <cstdint>

// Converts frames of interleaved little-endian samples, (channels + skipped) to a frame, into the
// channels' float arrays (each with room for frames samples): 8-bit as (byte - 127) / 127, 16- and
// 24-bit by the largest positive code in single precision, 32- and 64-bit integers in double
// precision, 32-bit floats unchanged and 64-bit floats rounded and clamped to [-100, 100]. Throws
// "Invalid source bitrate." for widths other than 8, 16, 24, 32 and 64.
void ConvertPCMFrames(float* const* channelArrays, int32_t channels, const uint8_t* source, int64_t frames,
                      int32_t bitsPerSample, bool isFloat, int32_t skippedChannels);

// Whether ConvertPCMFrames takes the width.
bool IsConvertibleSampleWidth(int32_t bitsPerSample);
