#pragma once

#include "audio/analysis/YSignalArray.h"

#include <cstdint>

// The modified Bessel function of the first kind of order 0, summed as its power series.
double BesselI0(double x);

// A table of window coefficients of one of nine shapes, kept until its type or size changes,
// with the sum and the sum of squares of its coefficients (the gains a spectrum is scaled by).
class YSignalWindow {
public:
    enum Type : int32_t {
        kRectangle = 0,
        kHamming = 1,
        kHann = 2,
        kBlackman = 3,
        kSine = 4,
        kSinc = 5,
        kBartlett = 6,
        kGaussian = 7,
        kKaiser = 8,
    };

    // Regenerates only when the type or the size differs; the complementary flag alone changes
    // nothing.
    void Set(int32_t size, int32_t type, bool complementary);
    // Always regenerates. Throws "Unknown signal window type." for a type outside 0..8, after
    // the type and size were taken and the sum cleared.
    void Generate(int32_t size, int32_t type, bool complementary);

    const float* GetTable() const { return m_table.GetItems(); }
    int32_t GetSize() const { return m_size; }
    int32_t GetType() const { return m_type; }
    int32_t GetCapacity() const { return m_table.GetCapacity(); }
    float GetSum() const { return m_sum; }
    float GetSumOfSquares() const { return m_sumOfSquares; }
    double GetKaiserAttenuation() const { return m_kaiserAttenuation; }
    void SetKaiserAttenuation(double attenuation) { m_kaiserAttenuation = attenuation; }

private:
    void FillTable(int32_t size, int32_t type);

    YSignalArray<float> m_table;
    int32_t m_type = kHann;
    int32_t m_size = 0;
    float m_sum = 0.0f;
    float m_sumOfSquares = 0.0f;
    double m_kaiserAttenuation = 170.0;
};
