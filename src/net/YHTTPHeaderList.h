#pragma once

#include "core/text/YString.h"
#include "xml/Forward.h"

#include <cstdint>

// HTTP header lines, or a form's fields: name and value pairs held as attribute nodes of the
// program-wide node pool, in the order they were added until the list is sorted. Names may repeat.
class YHTTPHeaderList {
public:
    YHTTPHeaderList() = default;
    YHTTPHeaderList(const YHTTPHeaderList&) = delete;
    YHTTPHeaderList& operator=(const YHTTPHeaderList&) = delete;
    // Returns every entry to the pool and frees the array.
    ~YHTTPHeaderList();

    // Appends an entry with the name and a text value.
    void Add(const YString& name, const YString& value);
    // Appends an entry with a value of any kind (form fields).
    void Add(const YString& name, const YVariant& value);
    // With keepEntries the entry pointers are only forgotten (their new owner returns them);
    // otherwise each entry goes back to the pool. freeStorage also frees the array.
    void Clear(bool keepEntries, bool freeStorage) noexcept;
    // Stable sort by name, ignoring case and accents.
    void Sort();
    // The value of an entry with the name in a sorted list (one of them when the name repeats),
    // or null.
    const YXMLAttributeNode* FindSorted(const YString& name) const;

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    const YXMLAttributeNode& GetAt(int32_t index) const { return *m_entries[index]; }

private:
    void Append(YXMLAttributeNode* node);

    YXMLAttributeNode** m_entries = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
};

// Compares two header names ignoring case and accents: negative, 0 or positive.
int32_t CompareHeaderNames(const YString& first, const YString& second) noexcept;
