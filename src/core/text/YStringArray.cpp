#include "core/text/YStringArray.h"

#include "core/containers/YArrayCapacity.h"
#include "core/YException.h"
#include "core/containers/YMergeSort.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

YString* Resize(YString* items, int32_t capacity) {
    return static_cast<YString*>(yarray::ResizeStorage(items, capacity, sizeof(YString)));
}

// Moves count records by bytes within one storage block (regions may overlap).
void MoveElements(YString* to, YString* from, int32_t count) {
    if (count > 0)
        std::memmove(static_cast<void*>(to), static_cast<const void*>(from),
                     static_cast<std::size_t>(count) * sizeof(YString));
}

} // namespace

YStringArray::YStringArray(const YStringArray& other) {
    const int32_t capacity = yarray::ShrunkCapacity(other.m_count);
    m_items = Resize(nullptr, capacity);
    m_capacity = capacity;
    for (const YString& text : other) new (m_items + m_count++) YString(text);
}

YStringArray::YStringArray(YStringArray&& other) noexcept
    : m_items(std::exchange(other.m_items, nullptr)), m_capacity(std::exchange(other.m_capacity, 0)),
      m_count(std::exchange(other.m_count, 0)) {}

YStringArray& YStringArray::operator=(YStringArray&& other) noexcept {
    if (this != &other) {
        Release();
        m_items = std::exchange(other.m_items, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_count = std::exchange(other.m_count, 0);
    }
    return *this;
}

YStringArray::~YStringArray() { Release(); }

void YStringArray::Release() noexcept {
    for (YString& text : *this) text.~YString();
    std::free(m_items);
    m_items = nullptr;
    m_capacity = 0;
    m_count = 0;
}

void YStringArray::MakeRoomForOne() {
    if (m_count < m_capacity) return;
    const int32_t capacity = yarray::GrowthCapacity(m_count);
    m_items = Resize(m_items, capacity);
    m_capacity = capacity;
}

void YStringArray::Add(const YString& text) {
    if (m_count == m_capacity && Holds(text)) {
        // Growing moves the element that is being appended.
        const YString copy(text);
        return Add(copy);
    }
    MakeRoomForOne();
    new (m_items + m_count) YString(text);
    ++m_count;
}

int32_t YStringArray::InsertAt(int32_t index, const YString& text) {
    if (Holds(text)) {
        // Growing or moving the tail moves the element that is being inserted.
        const YString copy(text);
        return InsertAt(index, copy);
    }
    index = std::clamp(index, 0, m_count);
    MakeRoomForOne();
    MoveElements(m_items + index + 1, m_items + index, m_count - index);
    new (m_items + index) YString(text);
    ++m_count;
    return index;
}

void YStringArray::RemoveAt(int32_t index, YRemovedElement removed, YCapacityAfterRemoval capacityAfter) {
    if (index < 0 || index >= m_count) ThrowIndexOutOfRange();
    if (removed == YRemovedElement::Destroy) m_items[index].~YString();
    MoveElements(m_items + index, m_items + index + 1, m_count - index - 1);
    --m_count;
    if (capacityAfter == YCapacityAfterRemoval::Keep) return;
    const int32_t capacity = yarray::ShrunkCapacity(m_count);
    if (capacity == m_capacity) return;
    if (capacity == 0) {
        m_items = Resize(m_items, 0);
        m_capacity = 0;
        return;
    }
    // A failed shrink only leaves more room than needed.
    const std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(YString);
    if (void* smaller = std::realloc(static_cast<void*>(m_items), bytes)) {
        m_items = static_cast<YString*>(smaller);
        m_capacity = capacity;
    }
}

void YStringArray::Assign(const YStringArray& other) {
    if (this == &other) return;
    for (YString& text : *this) text.~YString();
    m_count = 0;
    const int32_t capacity = yarray::ShrunkCapacity(other.m_count);
    if (capacity != m_capacity) {
        m_items = Resize(m_items, capacity);
        m_capacity = capacity;
    }
    for (const YString& text : other) new (m_items + m_count++) YString(text);
}

YString YStringArray::Join(const YString& separator) const {
    YString result;
    if (m_count == 0) return result;
    int64_t total = static_cast<int64_t>(separator.GetLength()) * (m_count - 1);
    for (const YString& text : *this) total += text.GetLength();
    // One growth step; a total beyond the largest text throws std::bad_alloc as Append would.
    result.Reserve(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
    result.Append(m_items[0]);
    for (int32_t i = 1; i < m_count; ++i) {
        result.Append(separator);
        result.Append(m_items[i]);
    }
    return result;
}

void YStringArray::Sort() {
    ysort::MergeSortRecords(m_items, m_count, [](const YString& right, const YString& left) noexcept {
        return left.CompareNoCase(right) > 0;
    });
}

int32_t YStringArray::InsertSorted(const YString& text) {
    if (m_count <= 7) {
        for (int32_t i = 0; i < m_count; ++i) {
            if (m_items[i].CompareNoCase(text) >= 0) return InsertAt(i, text);
        }
        Add(text);
        return m_count - 1;
    }
    if (m_items[m_count - 1].CompareNoCase(text) <= 0) return InsertAt(m_count, text);
    return InsertAt(FindInsertPosition(0, m_count - 1, *this, text, true), text);
}

int32_t FindInsertPosition(int32_t start, int32_t end, const YStringArray& array, const YString& text,
                           bool atEnd) {
    // An empty range (as for an empty array) has no element to compare.
    if (end < start) return -1;
    if (start == end) return 0;
    if (array[start].CompareNoCase(text) >= 0) return start;
    if (array[end].CompareNoCase(text) <= 0) return end;
    while (end - start > 1) {
        const int32_t middle = start + (end - start) / 2;
        const int32_t order = array[middle].CompareNoCase(text);
        if (order == 0) return middle;
        if (order < 0)
            start = middle;
        else
            end = middle;
    }
    return atEnd ? end : start;
}

namespace {

// Finds the first occurrence of a character at or after start, or -1.
int32_t FindCharacter(const YString& text, char16_t character, int32_t start) {
    return text.VisitText([&](const auto* chars, int32_t length) {
        for (int32_t i = start; i < length; ++i) {
            if (chars[i] == character) return i;
        }
        return -1;
    });
}

// Cuts text into pieces; find(position) gives the next separator at or after position and its
// length, piece(from, to) appends one piece.
template <class Find, class AppendPiece> void Cut(const YString& text, Find find, AppendPiece piece) {
    const int32_t length = text.GetLength();
    int32_t position = 0;
    while (position < length) {
        const auto [found, separatorLength] = find(position);
        if (found < 0) return piece(position, length);
        piece(position, found);
        position = found + separatorLength;
    }
}

} // namespace

void YString::Split(const YString& separator, YStringArray& pieces) const {
    // Copies, since appending may move this text or the separator when they are elements of
    // pieces; both copies share or borrow the characters.
    const YString text(*this);
    const YString cut(separator);
    Cut(
        text,
        [&](int32_t position) {
            // An empty separator is never found, so it cannot cut endlessly at one place.
            return std::pair(text.FindNoCase(cut, position), cut.GetLength());
        },
        [&](int32_t from, int32_t to) { pieces.Add(text.Mid(from, to - from)); });
}

void YString::SplitKeepEmpty(char16_t separator, YStringArray& pieces, const YString& filler) const {
    const YString text(*this);
    const YString fill(filler);
    Cut(
        text, [&](int32_t position) { return std::pair(FindCharacter(text, separator, position), 1); },
        [&](int32_t from, int32_t to) { pieces.Add(from == to ? fill : text.Mid(from, to - from)); });
}
