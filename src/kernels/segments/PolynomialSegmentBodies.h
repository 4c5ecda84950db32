#pragma once

// The polynomial segment kernels, written once over the lane types of PolyLanes.h and compiled per
// instruction set. A unit includes this header and supplies a plan: whether it fuses multiply-adds,
// the lane steps of each map and the unrolling of each fill. Internal linkage throughout (see
// PolyLanes.h).

#include "kernels/lanes/PolyLanes.h"

#include <cstdint>
#include <type_traits>

namespace {

// The lane steps of one map, widest first; the last step must be one element wide.
template <typename... Steps> struct LanePlan {
    template <typename Op, typename In, typename Out>
    static void Run(const Op& op, Out* output, const In* input, int32_t count) {
        RunMap<Steps...>(op, output, input, count);
    }
};

// Single-precision quadratics compute in single precision; everything else in double.
template <typename T> using QuadraticLane = std::conditional_t<std::is_same_v<T, float>, ScalarF, ScalarD>;

// The formulas. Each operator evaluates one lane type in the order the SSE2 variant rounds; with
// kFused every product that feeds the following addition is fused into it instead.

template <bool kFused, typename E> struct QuadraticOp {
    E a, b, c;

    explicit QuadraticOp(const double* block)
        : a(static_cast<E>(block[0])), b(static_cast<E>(block[1])), c(static_cast<E>(block[2])) {}

    template <typename V> V operator()(V x) const {
        // ((x·x)·a + b·x) + c
        return MulAdd<kFused>(V::Broadcast(a), x * x, V::Broadcast(b) * x) + V::Broadcast(c);
    }
};

template <bool kFused> struct BezierOp {
    double a, b, c, t0, q, g, k;

    explicit BezierOp(const double* block)
        : a(block[0]), b(block[1]), c(block[2]), t0(block[5]), q(block[6]), g(block[7]), k(block[8]) {}

    template <typename V> V operator()(V x) const {
        // Outside the curve's reach g·x + q is negative (or NaN); clamping it at 0 gives the turning
        // parameter t0 instead of a NaN.
        const V s = MaxWithZero(MulAdd<kFused>(x, V::Broadcast(g), V::Broadcast(q)));
        const V t = MulAdd<kFused>(Sqrt(s), V::Broadcast(k), V::Broadcast(t0));
        return MulAdd<kFused>(V::Broadcast(a), t * t, V::Broadcast(b) * t) + V::Broadcast(c);
    }
};

template <bool kFused> struct CubicOp {
    double a3, a2, a1, a0;

    explicit CubicOp(const double* block) : a3(block[0]), a2(block[1]), a1(block[2]), a0(block[3]) {}

    template <typename V> V operator()(V x) const {
        // (a1·x + (((a3·x)·x)·x + (a2·x)·x)) + a0
        const V cubic = (V::Broadcast(a3) * x) * x;
        const V square = (V::Broadcast(a2) * x) * x;
        return MulAdd<kFused>(V::Broadcast(a1), x, MulAdd<kFused>(x, cubic, square)) + V::Broadcast(a0);
    }
};

// A quartic in u = x + offset; Shifted evaluates at u itself (the fills carry u, not x).
template <bool kFused> struct QuarticOp {
    double offset, a4, a3, a2, a1, a0;

    explicit QuarticOp(const double* block)
        : offset(block[0]), a4(block[1]), a3(block[2]), a2(block[3]), a1(block[4]), a0(block[5]) {}

    template <typename V> V Shifted(V u) const {
        // ((a1·u + ((a2·u)·u + ((((a4·u)·u)·u)·u + ((a3·u)·u)·u))) + a0
        const V quartic = ((V::Broadcast(a4) * u) * u) * u;
        const V cubic = (V::Broadcast(a3) * u) * u * u;
        const V inner = MulAdd<kFused>(u, quartic, cubic);
        return MulAdd<kFused>(V::Broadcast(a1), u, MulAdd<kFused>(V::Broadcast(a2) * u, u, inner)) +
               V::Broadcast(a0);
    }

    template <typename V> V operator()(V x) const { return Shifted(x + V::Broadcast(offset)); }
};

// One piece of a two-piece quartic, without its constant term, which the caller adds last.
template <bool kFused> struct QuarticPiece {
    double offset, a4, a3, a2, a1, a0;

    explicit QuarticPiece(const double* block)
        : offset(block[0]), a4(block[1]), a3(block[2]), a2(block[3]), a1(block[4]), a0(block[5]) {}

    template <typename V> V WithoutConstant(V x) const {
        // (t2·a2 + ((a4·t2)·t2 + (t·a3)·t2)) + a1·t, with t = x + offset and t2 = t·t
        const V t = x + V::Broadcast(offset);
        const V t2 = t * t;
        const V high = MulAdd<kFused>(t2, V::Broadcast(a4) * t2, t2 * (t * V::Broadcast(a3)));
        return MulAdd<kFused>(V::Broadcast(a1), t, MulAdd<kFused>(V::Broadcast(a2), t2, high));
    }
};

template <bool kFused> struct TwoPieceQuarticOp {
    QuarticPiece<kFused> first, second;
    double split;

    explicit TwoPieceQuarticOp(const double* block) : first(block), second(block + 6), split(block[12]) {}

    template <typename V> V operator()(V x) const {
        // Both pieces are evaluated in every lane and the comparison picks one; a NaN position is not
        // below the split and takes the second piece.
        const V splitX = V::Broadcast(split);
        const V polynomial = SelectLess(x, splitX, first.WithoutConstant(x), second.WithoutConstant(x));
        return polynomial + SelectLess(x, splitX, V::Broadcast(first.a0), V::Broadcast(second.a0));
    }
};

// Kernel bodies. T is the element type of the arrays (float for the F kernels, double for D).

template <typename Plan, typename T>
void FillLinearSegmentBody(const double* block, T* output, double start, double step, int32_t count) {
    // The value is accumulated, not the position: y(i+1) = y(i) + step·slope in double precision.
    const double intercept = block[1];
    const double slope = block[2];
    double y = MulAdd<Plan::kFused>(ScalarD{start}, ScalarD{slope}, ScalarD{intercept}).v;
    const double increment = step * slope;
    constexpr int kUnroll = Plan::kLinearUnroll;
    int32_t i = 0;
    for (; count - i >= kUnroll; i += kUnroll) {
        for (int u = 0; u < kUnroll; ++u) {
            output[i + u] = static_cast<T>(y);
            y += increment;
        }
    }
    for (; i < count; ++i) {
        output[i] = static_cast<T>(y);
        y += increment;
    }
}

template <typename Plan, typename T>
void FillQuadraticSegmentBody(const double* block, T* output, double start, double step, int32_t count) {
    using S = QuadraticLane<T>;
    RunFill<S, Plan::kQuadraticUnroll>(QuadraticOp<Plan::kFused, typename S::Element>(block), output, start,
                                       step, count);
}

template <typename Plan, typename T>
void MapQuadraticSegmentBody(const double* block, T* output, const T* input, int32_t count) {
    using Lanes =
        std::conditional_t<std::is_same_v<T, float>, typename Plan::QuadraticF, typename Plan::QuadraticD>;
    Lanes::Run(QuadraticOp<Plan::kFused, T>(block), output, input, count);
}

template <typename Plan, typename T>
void FillBezierSegmentBody(const double* block, T* output, double start, double step, int32_t count) {
    RunFill<ScalarD, Plan::kBezierUnroll>(BezierOp<Plan::kFused>(block), output, start, step, count);
}

template <typename Plan, typename T>
void MapBezierSegmentBody(const double* block, T* output, const T* input, int32_t count) {
    Plan::Bezier::Run(BezierOp<Plan::kFused>(block), output, input, count);
}

template <typename Plan, typename T>
void FillCubicSegmentBody(const double* block, T* output, double start, double step, int32_t count) {
    RunFill<ScalarD, Plan::kCubicUnroll>(CubicOp<Plan::kFused>(block), output, start, step, count);
}

template <typename Plan, typename T>
void MapCubicSegmentBody(const double* block, T* output, const T* input, int32_t count) {
    Plan::Polynomial::Run(CubicOp<Plan::kFused>(block), output, input, count);
}

template <typename Plan, typename T>
void FillQuarticSegmentBody(const double* block, T* output, double start, double step, int32_t count) {
    // The offset is added once at the start; the shifted position then advances by step.
    const QuarticOp<Plan::kFused> quartic(block);
    const auto shifted = [quartic](ScalarD u) { return quartic.Shifted(u); };
    RunFill<ScalarD, Plan::kQuarticUnroll>(shifted, output, start + quartic.offset, step, count);
}

template <typename Plan, typename T>
void MapQuarticSegmentBody(const double* block, T* output, const T* input, int32_t count) {
    Plan::Polynomial::Run(QuarticOp<Plan::kFused>(block), output, input, count);
}

template <typename Plan, typename T>
void MapTwoPieceQuarticSegmentBody(const double* block, T* output, const T* input, int32_t count) {
    Plan::TwoPiece::Run(TwoPieceQuarticOp<Plan::kFused>(block), output, input, count);
}

} // namespace
