#pragma once

// The framework's stable bottom-up merge sort over records that may be moved by plain byte copies
// (texts, pointers, plain records). Records are moved as raw bytes throughout, never copied by
// value or released, so sorting texts touches no reference count.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace ysort {

// Scratch areas below this size live on the stack, larger ones on the heap: 1,599 texts or
// 25,599 pointers still sort without a heap allocation.
inline constexpr std::size_t kStackScratchLimit = 204800;

template <class T> constexpr bool UsesHeapScratch(int32_t count) {
    return static_cast<uint64_t>(count) * sizeof(T) >= kStackScratchLimit;
}

namespace detail {

template <class T> void MoveRecords(T* to, const T* from, int64_t count) {
    if (count > 0)
        std::memcpy(static_cast<void*>(to), static_cast<const void*>(from),
                    static_cast<std::size_t>(count) * sizeof(T));
}

// Merges [left, middle) and [middle, right) of from into the same places of to. The right run's
// head is taken only when it is strictly before the left head, so equal records keep their order.
template <class T, class Before>
void MergeRuns(const T* from, T* to, int64_t left, int64_t middle, int64_t right, Before& before) {
    int64_t i = left;
    int64_t j = middle;
    int64_t k = left;
    while (i < middle && j < right) {
        if (before(from[j], from[i]))
            MoveRecords(to + k++, from + j++, 1);
        else
            MoveRecords(to + k++, from + i++, 1);
    }
    MoveRecords(to + k, from + i, middle - i);
    MoveRecords(to + k + (middle - i), from + j, right - j);
}

template <class T, class Before> void MergePasses(T* items, T* scratch, int32_t count, Before& before) {
    T* from = items;
    T* to = scratch;
    for (int64_t width = 1; width < count; width *= 2) {
        for (int64_t left = 0; left < count; left += 2 * width) {
            const int64_t middle = std::min<int64_t>(left + width, count);
            const int64_t right = std::min<int64_t>(left + 2 * width, count);
            MergeRuns(from, to, left, middle, right, before);
        }
        std::swap(from, to);
    }
    if (from != items) MoveRecords(items, from, count);
}

struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};

// Out of line so that the stack area lasts only as long as the sort.
template <class T, class Before>
[[gnu::noinline]] void SortWithStackScratch(T* items, int32_t count, Before& before) {
    // Exactly the bytes this sort needs, so a small sort costs a thread's stack almost nothing.
    void* scratch = __builtin_alloca(static_cast<std::size_t>(count) * sizeof(T));
    MergePasses(items, static_cast<T*>(scratch), count, before);
}

} // namespace detail

// Sorts count records stably; before(a, b) answers whether a must come before b. It must not
// throw: halfway through a pass some records exist only in the scratch area.
template <class T, class Before> void MergeSortRecords(T* items, int32_t count, Before before) {
    static_assert(noexcept(before(*items, *items)), "a merge sort comparison must not throw");
    if (count < 2) return;
    if (!UsesHeapScratch<T>(count)) return detail::SortWithStackScratch(items, count, before);
    std::unique_ptr<void, detail::FreeDeleter> scratch(
        std::malloc(static_cast<std::size_t>(count) * sizeof(T)));
    if (!scratch) throw std::bad_alloc();
    detail::MergePasses(items, static_cast<T*>(scratch.get()), count, before);
}

} // namespace ysort
