#pragma once

#include <cstdint>

// The first step of a ramp-first segment fill: the positions x_0 = start, x_{i+1} = x_i + step (added up
// in double precision, by the ramp kernels through their pointers) are written into the output, which
// the fill then evaluates in place. A step below 1e-10 in magnitude writes start into every element
// instead, so that a standing fill evaluates one position. A count of 0 or less writes nothing.
//
// Plain functions of the SSE2 build: the wide builds call them rather than reaching the kernel pointers
// themselves, whose inline members must not be compiled with wide instructions.
void WriteSegmentPositionsF(float* output, double start, double step, int32_t count);
void WriteSegmentPositionsD(double* output, double start, double step, int32_t count);
