#pragma once

#include "audio/generator/YArchive.h"

#include <cstdint>

// Arrays kept as numbered keys of an element: the prefix followed by the decimal index (from
// first on). Loading also reads the older form, a child element of that name whose attribute
// "value" holds the number; a child wins over an attribute of the same name.

// Writes the values that differ from the default by 1e-10 or more; missing keys read as it.
void SerializeDoubleArray(const YArchive& archive, double* values, int32_t count, const char* prefix, int32_t first,
                          double fallback);
// Writes the values that differ from the default; missing keys read as it.
void SerializeIntArray(const YArchive& archive, int32_t* values, int32_t count, const char* prefix, int32_t first,
                       int32_t fallback);
// Writes every value; missing keys read as 0.
void SerializeFloatArray(const YArchive& archive, float* values, int32_t count, const char* prefix, int32_t first);
