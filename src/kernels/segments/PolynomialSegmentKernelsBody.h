/*
 * Turns the polynomial templates into the including build's entry points, in float and double.
 * Plan is passed explicitly and fixes fusing, lane steps and unrolling, while the element type is
 * deduced from the output pointer. Fills step a running position, or for the straight line a
 * running value, and maps read positions from an array. The alias and Plan must be declared before
 * the include, because the definitions name both.
 */
#pragma once

// The polynomial segment kernels every build defines, written once: each build's unit names its
// namespace `this_isa` and its lane plan `Plan`, then includes this body.

#include "kernels/segments/PolynomialSegmentBodies.h"
#include "kernels/segments/PolynomialSegmentKernels.h"

void this_isa::FillLinearSegmentF(const double* block, float* output, double start, double step,
                                  int32_t count) {
    // Intercept 1, slope 2, start 0.5 and step 0.25 give 2, 2.5, 3: the value grows by step·slope.
    // The sum stays in double, and rounding to float at the store does not feed back into it.
    FillLinearSegmentBody<Plan>(block, output, start, step, count);
}

void this_isa::FillQuadraticSegmentF(const double* block, float* output, double start, double step,
                                     int32_t count) {
    FillQuadraticSegmentBody<Plan>(block, output, start, step, count);
}

void this_isa::MapQuadraticSegmentF(const double* block, float* output, const float* input, int32_t count) {
    // The float element type selects Plan::QuadraticF and narrows a, b and c to float once, when
    // the operator is built.
    MapQuadraticSegmentBody<Plan>(block, output, input, count);
}

void this_isa::FillBezierSegmentF(const double* block, float* output, double start, double step,
                                  int32_t count) {
    FillBezierSegmentBody<Plan>(block, output, start, step, count);
}

void this_isa::MapBezierSegmentF(const double* block, float* output, const float* input, int32_t count) {
    // Where g·x + q falls below 0 the clamp makes the root 0, so x beyond the curve's reach gets
    // the value at t0.
    MapBezierSegmentBody<Plan>(block, output, input, count);
}

void this_isa::FillCubicSegmentF(const double* block, float* output, double start, double step,
                                 int32_t count) {
    FillCubicSegmentBody<Plan>(block, output, start, step, count);
}

void this_isa::MapCubicSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapCubicSegmentBody<Plan>(block, output, input, count);
}

void this_isa::FillQuarticSegmentF(const double* block, float* output, double start, double step,
                                   int32_t count) {
    // The offset joins the start once and the loop evaluates in u: offset -1, start 3 and step 0.5
    // give u = 2, 2.5, 3. Using the operator for x here would add the offset twice.
    FillQuarticSegmentBody<Plan>(block, output, start, step, count);
}

void this_isa::MapQuarticSegmentF(const double* block, float* output, const float* input, int32_t count) {
    MapQuarticSegmentBody<Plan>(block, output, input, count);
}

void this_isa::MapTwoPieceQuarticSegmentF(const double* block, float* output, const float* input,
                                          int32_t count) {
    // The block must hold 13 doubles. With split 2, x = 1.9 takes the first piece and x = 2 the
    // second; the chosen constant is added after the selection.
    MapTwoPieceQuarticSegmentBody<Plan>(block, output, input, count);
}

void this_isa::FillLinearSegmentD(const double* block, double* output, double start, double step,
                                  int32_t count) {
    FillLinearSegmentBody<Plan>(block, output, start, step, count);
}

void this_isa::FillQuadraticSegmentD(const double* block, double* output, double start, double step,
                                     int32_t count) {
    FillQuadraticSegmentBody<Plan>(block, output, start, step, count);
}

void this_isa::MapQuadraticSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapQuadraticSegmentBody<Plan>(block, output, input, count);
}

void this_isa::FillBezierSegmentD(const double* block, double* output, double start, double step,
                                  int32_t count) {
    FillBezierSegmentBody<Plan>(block, output, start, step, count);
}

void this_isa::MapBezierSegmentD(const double* block, double* output, const double* input, int32_t count) {
    MapBezierSegmentBody<Plan>(block, output, input, count);
}

void this_isa::FillCubicSegmentD(const double* block, double* output, double start, double step,
                                 int32_t count) {
    FillCubicSegmentBody<Plan>(block, output, start, step, count);
}

void this_isa::MapCubicSegmentD(const double* block, double* output, const double* input, int32_t count) {
    // The terms are formed separately, not by Horner's scheme: a3..a0 = 1, 2, 3, 4 at x = 2 give 8
    // + 8 + 6 + 4 = 26. Regrouping them could change the last bits.
    MapCubicSegmentBody<Plan>(block, output, input, count);
}

void this_isa::FillQuarticSegmentD(const double* block, double* output, double start, double step,
                                   int32_t count) {
    FillQuarticSegmentBody<Plan>(block, output, start, step, count);
}

void this_isa::MapQuarticSegmentD(const double* block, double* output, const double* input, int32_t count) {
    // The map adds the offset to each position, whereas the fill accumulates the shifted one, so
    // the two may differ slightly at equal positions.
    MapQuarticSegmentBody<Plan>(block, output, input, count);
}

void this_isa::MapTwoPieceQuarticSegmentD(const double* block, double* output, const double* input,
                                          int32_t count) {
    MapTwoPieceQuarticSegmentBody<Plan>(block, output, input, count);
}
