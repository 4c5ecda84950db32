// The double-precision ramp, scale and 2D vector kernels in each build beside their plain loops and
// the copies.

#include "ArrayKernelBenchSupport.h"
#include "ArrayKernelsAutovec.h"
#include "kernels/arrays/DoubleVectorKernels.h"

namespace {

using array_bench::Shape;
using Arrays = array_bench::BenchArrays<double>;

// Each kernel's arrays and call.
namespace bench_case {
using array_bench::Case;

constexpr Case LinearRampD{Shape{1, 1}, [](LinearRampDFn f, Arrays& a, int32_t n) {
                               // The ramp is the one kernel here whose return value is used;
                               // DoNotOptimize forces the compiler to produce it.
                               benchmark::DoNotOptimize(f(a[0], n, 0.25, 1e-3));
                           }};
constexpr Case ScaleOffsetD{Shape{2, 2},
                            [](ScaleOffsetDFn f, Arrays& a, int32_t n) { f(a[0], a[1], n, 0.75, 0.5); }};
constexpr Case NormalizeVectors2D{Shape{2, 2, 2},
                                  [](NormalizeVectors2DFn f, Arrays& a, int32_t n) { f(a[0], a[1], n); }};
constexpr Case PerpendicularVectors2D{
    Shape{2, 2, 2}, [](PerpendicularVectors2DFn f, Arrays& a, int32_t n) { f(a[0], a[1], n); }};
constexpr Case FourthPowerD{Shape{2, 2}, [](FourthPowerDFn f, Arrays& a, int32_t n) { f(a[0], a[1], n); }};
} // namespace bench_case

bool RegisterDoubleVectorKernels() {
    // Copy runs for 8 and 16 bytes, one double and the two of a 2D vector. The summary looks
    // copies up by exact byte count and leaves the column blank where none matches.
    array_bench::RegisterCopies(sizeof(double));
    array_bench::RegisterCopies(2 * sizeof(double));
// Every row of the list becomes one registration with double elements; Routine is not used.
#define KW_KERNEL(name, Routine, builds) KW_ARRAY_KERNEL_BENCH(double, name, builds)
#include "kernels/arrays/DoubleVectorKernelList.h"
#undef KW_KERNEL
    return true;
}

// Initialising this constant is what runs the registration, before main starts; the value itself
// carries nothing.
const bool g_registered = RegisterDoubleVectorKernels();

} // namespace
