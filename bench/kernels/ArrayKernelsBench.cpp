// The single-precision array kernels in each build beside their plain loops and the copies.

#include "ArrayKernelBenchSupport.h"
#include "ArrayKernelsAutovec.h"
#include "kernels/arrays/ArrayKernels.h"

namespace {

using array_bench::BenchArrays;
using array_bench::Shape;
using Arrays = BenchArrays<float>;

// Each kernel's arrays and call.
namespace bench_case {
using array_bench::Case;

// The second number of a Shape counts reads and writes separately, so one array updated in place
// counts as 2.
constexpr Case NegateF{Shape{1, 2}, [](NegateFFn f, Arrays& a, int32_t n) { f(a[0], n); }};
// Write-only, hence 1 array moved. DoNotOptimize keeps the returned end value in use.
constexpr Case LinearRampF{Shape{1, 1}, [](LinearRampFFn f, Arrays& a, int32_t n) {
                               benchmark::DoNotOptimize(f(a[0], n, 0.25, 1e-3));
                           }};
// Inputs are uniform in [-1, 1], so these bounds clip about half of them.
constexpr Case ClampF{Shape{2, 2}, [](ClampFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n, -0.5f, 0.5f); }};
// The count is of pairs here, so that the bytes compare with the other kernels'.
constexpr Case DeinterleavePairsF{
    Shape{3, 2, 2}, [](DeinterleavePairsFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], 2 * n); }};
// Three moves: the input is read, the accumulator read and written. The small gain keeps the
// accumulator from growing fast over many iterations.
constexpr Case AddScaledF{Shape{2, 3}, [](AddScaledFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n, 1e-3f); }};
constexpr Case OffsetScaleF{Shape{2, 2},
                            [](OffsetScaleFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n, 0.5f, 0.75f); }};
constexpr Case ScaleOffsetF{Shape{2, 2},
                            [](ScaleOffsetFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n, 0.75f, 0.5f); }};
constexpr Case ScaledCopyToTwoF{
    Shape{3, 3}, [](ScaledCopyToTwoFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], n, 0.5f); }};
// One input read plus two accumulators, each read and written, makes 5.
constexpr Case AddScaledToTwoF{
    Shape{3, 5}, [](AddScaledToTwoFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], n, 1e-3f); }};
constexpr Case ProductToTwoF{Shape{4, 4},
                             [](ProductToTwoFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], a[3], n); }};
constexpr Case AddProductToTwoF{
    Shape{4, 6}, [](AddProductToTwoFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], a[3], n); }};
constexpr Case WeightedSumF{
    Shape{3, 3}, [](WeightedSumFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], n, 0.25f, 0.75f); }};
// This routine counts pairs itself, so n is passed undoubled, unlike DeinterleavePairsF.
constexpr Case ConjugateProductF{Shape{3, 3, 2},
                                 [](ConjugateProductFFn f, Arrays& a, int32_t n) { f(a[0], a[1], a[2], n); }};
// A separate output leaves the input the same for each iteration; in place, values below 1 would
// shrink towards zero.
constexpr Case FourthPowerF{Shape{2, 2}, [](FourthPowerFFn f, Arrays& a, int32_t n) { f(a[0], a[1], n); }};
} // namespace bench_case

// The copies cover both output sizes, one float or two per element: 1024 elements give 4096 and
// 8192 bytes.
bool RegisterArrayKernels() {
    array_bench::RegisterCopies(sizeof(float));
    array_bench::RegisterCopies(2 * sizeof(float));
// Each list row expands to one registration, so a row needs a Case of the same name in bench_case
// or this will not compile.
#define KW_KERNEL(name, Routine, builds) KW_ARRAY_KERNEL_BENCH(float, name, builds)
#include "kernels/arrays/ArrayKernelList.h"
#undef KW_KERNEL
    return true;
}

// The initialiser is run for its side effect: the benchmarks are registered before main starts.
const bool g_registered = RegisterArrayKernels();

} // namespace
