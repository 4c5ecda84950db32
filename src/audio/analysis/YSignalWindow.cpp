/*
 * Builds window tables and the sums that go with them. Set passes on to Generate only for a new
 * type or size; Generate sizes the table, has FillTable compute the shape, optionally reworks the
 * first half, and then sums the finished coefficients, so both sums describe the table as it is
 * stored.
 */
#include "audio/analysis/YSignalWindow.h"

#include "core/YException.h"

#include <cmath>
#include <numbers>

// Each term is the square of a factor that grows by (x/2) / k, which avoids separate powers and
// factorials. For x = 2 the terms are 1, 1, 0.25, 0.028, and so on, adding up to about 2.28.
double BesselI0(double x) {
    const double half = x / 2.0;
    double sum = 1.0;
    double factor = 1.0; // (x/2)^k / k!
    for (int32_t k = 1; k <= 25; ++k) {
        factor *= half / k;
        const double term = factor * factor;
        sum += term;
        if (term < 1e-8 * sum) break;
    }
    return sum;
}

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The shapes that the platform's window routines produce: end points of zero, and no table at all
// below three points, where the routine refuses the size and the ones stay.
bool ZeroEndedShape(int32_t type) {
    return type == YSignalWindow::kHann || type == YSignalWindow::kBlackman || type == YSignalWindow::kBartlett;
}

double Coefficient(int32_t type, int32_t n, int32_t size, double kaiserBeta, double kaiserNorm) {
    const double last = size - 1;
    switch (type) {
    case YSignalWindow::kHamming: return 0.53836 - 0.46164 * std::cos(kTwoPi * n / last);
    case YSignalWindow::kHann: return 0.5 - 0.5 * std::cos(kTwoPi * n / last);
    case YSignalWindow::kBlackman:
        return 0.42 - 0.5 * std::cos(kTwoPi * n / last) + 0.08 * std::cos(2.0 * kTwoPi * n / last);
    case YSignalWindow::kSine: return std::sin(std::numbers::pi * n / last);
    case YSignalWindow::kSinc: {
        const double x = 2.0 * n / last - 1.0;
        return std::abs(x) < 1e-10 ? 1.0 : std::sin(x) / x;
    }
    case YSignalWindow::kBartlett: return 1.0 - std::abs(2.0 * n / last - 1.0);
    // The deviation is 0.4 of the half length, so the end points lie 2.5 deviations out, at about
    // 0.044.
    case YSignalWindow::kGaussian: {
        const double c = last / 2.0;
        const double t = (n - c) / (0.4 * c);
        return std::exp(-0.5 * t * t);
    }
    // Centred on size / 2: with 8 points, n = 4 gives 1 and n = 0 gives r = 0, hence 1 /
    // kaiserNorm. The test on r keeps a rounding error from reaching the square root as a negative
    // number.
    case YSignalWindow::kKaiser: {
        const double d = n - size / 2.0;
        const double r = 1.0 - 4.0 * d * d / (static_cast<double>(size) * size);
        return BesselI0(kaiserBeta * std::sqrt(r > 0.0 ? r : 0.0)) / kaiserNorm;
    }
    default: return 1.0;
    }
}

} // namespace

// A changed Kaiser attenuation is not noticed here; it takes effect at the next Generate.
void YSignalWindow::Set(int32_t size, int32_t type, bool complementary) {
    if (type == m_type && size == m_size) return;
    Generate(size, type, complementary);
}

void YSignalWindow::Generate(int32_t size, int32_t type, bool complementary) {
    m_sum = 0.0f;
    m_type = type;
    m_size = size;
    m_table.SetCount(size);
    if (size < 1) return;
    if (static_cast<uint32_t>(type) > 8u) throw YException("Unknown signal window type.");
    FillTable(size, type);
    float* w = m_table.GetItems();
    // Makes w[i] + w[i + half] equal 1, so frames overlapping by half add up to a constant gain.
    // With an odd size the last coefficient is left as it was.
    if (complementary && size > 1) {
        const int32_t half = size / 2;
        for (int32_t i = 0; i < half; ++i) w[i] = 1.0f - w[i + half];
    }
    double sum = 0.0;
    double squares = 0.0;
    for (int32_t i = 0; i < size; ++i) {
        sum += w[i];
        squares += static_cast<double>(w[i]) * w[i];
    }
    m_sum = static_cast<float>(sum);
    m_sumOfSquares = static_cast<float>(squares);
}

void YSignalWindow::FillTable(int32_t size, int32_t type) {
    float* w = m_table.GetItems();
    if (type == kRectangle || (ZeroEndedShape(type) && size < 3)) {
        for (int32_t n = 0; n < size; ++n) w[n] = 1.0f;
        return;
    }
    // A single point of the shapes that divide by N - 1 is the shape's centre.
    if (size == 1 && type != kKaiser) {
        w[0] = 1.0f;
        return;
    }
    double beta = 0.0;
    // An attenuation of 170 gives a beta of about 17.8. Below 20 beta stays 0, which makes the
    // window flat.
    if (type == kKaiser && m_kaiserAttenuation >= 20.0) beta = 0.1102 * (m_kaiserAttenuation - 8.7);
    const double norm = type == kKaiser ? BesselI0(beta) : 1.0;
    for (int32_t n = 0; n < size; ++n) w[n] = static_cast<float>(Coefficient(type, n, size, beta, norm));
}
