#include "core/values/YRect.h"

#include <algorithm>

namespace {

enum : int32_t { kOutLeft = 1, kOutRight = 2, kOutAbove = 4, kOutBelow = 8 };

template <class T> int32_t SegmentOutcode(T x, T y, T left, T top, T right, T bottom) {
    return (x < left ? kOutLeft : 0) | (x > right ? kOutRight : 0) | (y < top ? kOutAbove : 0) | (y > bottom ? kOutBelow : 0);
}

// p + q * r / s with the product formed in 128 bits: coordinate differences of the 32-bit plane
// reach 2^32, and their products do not fit 64 bits. The result lies between two coordinates of
// the segment, so it fits 32 bits; the quotient alone need not.
int32_t CutCoordinate(int32_t p, int64_t q, int64_t r, int64_t s) {
    return static_cast<int32_t>(p + static_cast<__int128>(q) * r / s);
}

} // namespace

bool YRect::ClipLine(YPoint& a, YPoint& z) const {
    if (right < left || bottom < top) return false;
    if (a.x > z.x) std::swap(a, z);
    int32_t ca = SegmentOutcode(a.x, a.y, left, top, right, bottom), cz = SegmentOutcode(z.x, z.y, left, top, right, bottom);
    if (ca & cz) return false;
    if ((ca | cz) & kOutLeft) {
        a.y = CutCoordinate(a.y, int64_t{z.y} - a.y, int64_t{left} - a.x, int64_t{z.x} - a.x);
        a.x = left;
    }
    if ((ca | cz) & kOutRight) {
        z.y = CutCoordinate(z.y, -(int64_t{z.y} - a.y), int64_t{z.x} - right, int64_t{z.x} - a.x);
        z.x = right;
    }
    ca = SegmentOutcode(a.x, a.y, left, top, right, bottom);
    cz = SegmentOutcode(z.x, z.y, left, top, right, bottom);
    if (ca & cz) return false;
    if ((ca | cz) & kOutAbove) {
        if (a.y < top) {
            a.x = CutCoordinate(a.x, int64_t{top} - a.y, int64_t{z.x} - a.x, int64_t{z.y} - a.y);
            a.y = top;
        } else {
            z.x = CutCoordinate(z.x, int64_t{z.x} - a.x, int64_t{top} - z.y, int64_t{z.y} - a.y);
            z.y = top;
        }
    }
    if ((ca | cz) & kOutBelow) {
        if (a.y > bottom) {
            a.x = CutCoordinate(a.x, -(int64_t{z.x} - a.x), int64_t{a.y} - bottom, int64_t{z.y} - a.y);
            a.y = bottom;
        } else {
            z.x = CutCoordinate(z.x, -(int64_t{z.x} - a.x), int64_t{z.y} - bottom, int64_t{z.y} - a.y);
            z.y = bottom;
        }
    }
    // The walks index pixels by these points without further checks.
    return SegmentOutcode(a.x, a.y, left, top, right, bottom) == 0 && SegmentOutcode(z.x, z.y, left, top, right, bottom) == 0;
}
