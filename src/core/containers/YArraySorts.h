#pragma once

// Orders and searches over records that other parts of the framework keep in arrays and lists:
// header fields by hashed name, envelope points by x, linked item lists by a caller's comparison.
// The array sorts all run the stable merge sort of YMergeSort.h.

#include "core/containers/YIntrusiveList.h"
#include "core/containers/YMergeSort.h"
#include "core/text/YString.h"

#include <cmath>
#include <cstdint>

// The order of name keys in sorted header lists: the hash as an unsigned number, then the name
// ignoring case and accents. Negative, 0 or positive. Unlike YHashedString::Compare, whose sign
// only tells keys apart, this is a consistent order, so a bisection over a list sorted by it
// finds every key that is there.
int32_t CompareHashedNames(const YHashedString& a, const YHashedString& b) noexcept;

// Sorts count record pointers by their name key (keyOf(pointer) gives the record's
// YHashedString), stably.
template <class Pointer, class KeyOf> void SortByHashedName(Pointer* records, int32_t count, KeyOf keyOf) {
    ysort::MergeSortRecords(records, count, [&keyOf](const Pointer& right, const Pointer& left) noexcept {
        return CompareHashedNames(keyOf(right), keyOf(left)) < 0;
    });
}

// Bisection over the records first to last (inclusive) of a list sorted by SortByHashedName:
// the index of a record whose key equals the name, or -1 (also for an empty range).
template <class Pointer, class KeyOf>
int32_t FindByHashedName(int32_t first, int32_t last, const Pointer* records, const YHashedString& name,
                         KeyOf keyOf) {
    while (first <= last) {
        const int32_t middle = first + (last - first) / 2;
        const int32_t order = CompareHashedNames(keyOf(records[middle]), name);
        if (order == 0) return middle;
        if (order < 0)
            first = middle + 1;
        else
            last = middle - 1;
    }
    return -1;
}

// Envelope points (records with a double 'x' and a 32-bit point type code 'type') in x order:
// x values within 1e-10 count as equal, and among equal x a point whose type code has bits 0
// and 1 both set comes first; other points keep their order.
template <class Point> bool EnvelopePointBefore(const Point& a, const Point& b) noexcept {
    if (a.x < b.x - 1e-10) return true;
    if (std::fabs(a.x - b.x) > 1e-10) return false;
    return (a.type & 3) == 3 && (b.type & 3) != 3;
}

// Sorts an envelope's point pointers (stably, in place).
template <class Point> void SortPointsByX(Point** points, int32_t count) {
    ysort::MergeSortRecords(
        points, count, [](const Point* a, const Point* b) noexcept { return EnvelopePointBefore(*a, *b); });
}

// Sorts point records kept by value (the segment tables' copies), stably, in place.
template <class Point> void SortEnvelopePoints(Point* points, int32_t count) {
    ysort::MergeSortRecords(
        points, count, [](const Point& a, const Point& b) noexcept { return EnvelopePointBefore(a, b); });
}

// Sorts a doubly linked list {first, last, count} in place, stably, by relinking (see SortLinks).
// Previous and Next are the items' link members.
template <auto Previous, auto Next, class Item, class Compare>
void SortLinkedList(Item*& first, Item*& last, int32_t count, Compare compare) {
    SortLinks(
        first, last, count, [](Item* item) -> Item*& { return item->*Previous; },
        [](Item* item) -> Item*& { return item->*Next; }, compare);
}
