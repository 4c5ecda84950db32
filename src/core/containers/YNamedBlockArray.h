#pragma once

#include "core/text/YString.h"

#include <cstdint>
#include <memory>
#include <vector>

// A named block of aligned memory with a number of the owner's, kept by a YNamedBlockArray.
struct YNamedBlock {
    YNamedBlock() = default;
    YNamedBlock(const YNamedBlock&) = delete;
    YNamedBlock& operator=(const YNamedBlock&) = delete;
    ~YNamedBlock();

    YString name;
    uint8_t* block = nullptr; // 32-byte aligned, zero-filled when made
    int64_t size = 0;
    int32_t value = 0;
};

// A table of named blocks that owns the records and their blocks.
class YNamedBlockArray {
public:
    YNamedBlockArray() = default;
    YNamedBlockArray(const YNamedBlockArray&) = delete;
    YNamedBlockArray& operator=(const YNamedBlockArray&) = delete;

    // Appends a record with a new zero-filled block of size bytes (none for a size of 0 or less).
    // Throws std::bad_alloc.
    YNamedBlock& Add(const YString& name, int64_t size, int32_t value);
    // Frees every record and its block; count 0. The array's own storage is kept for the next
    // records unless freeStorage is set.
    void Clear(bool freeStorage) noexcept;

    int32_t GetCount() const { return static_cast<int32_t>(m_records.size()); }
    // Unchecked access; the index must lie in [0, count).
    YNamedBlock& operator[](int32_t index) const { return *m_records[static_cast<std::size_t>(index)]; }
    std::size_t GetCapacity() const { return m_records.capacity(); }

private:
    std::vector<std::unique_ptr<YNamedBlock>> m_records;
};
