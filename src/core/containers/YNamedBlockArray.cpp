/*
 * Builds named records that own zeroed memory blocks; the table holds them by pointer, so
 * references from Add survive its growth.
 */
#include "core/containers/YNamedBlockArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kBlockAlignment = 32;

} // namespace

YNamedBlock::~YNamedBlock() { std::free(block); }

YNamedBlock& YNamedBlockArray::Add(const YString& name, int64_t size, int32_t value) {
    auto record = std::make_unique<YNamedBlock>();
    record->name = name;
    record->value = value;
    if (size > 0) {
        // aligned_alloc wants a multiple of the alignment.
        const auto bytes =
            (static_cast<std::size_t>(size) + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
        // A size of 33 allocates and clears 64 bytes, while the record's size stays 33.
        record->block = static_cast<uint8_t*>(std::aligned_alloc(kBlockAlignment, bytes));
        // The record is not in the table yet, so a throw leaves the table unchanged.
        if (!record->block) throw std::bad_alloc();
        std::memset(record->block, 0, bytes);
        record->size = size;
    }
    m_records.push_back(std::move(record));
    return *m_records.back();
}

void YNamedBlockArray::Clear(bool freeStorage) noexcept {
    m_records.clear();
    // clear() keeps the capacity; swapping with an empty temporary releases it.
    if (freeStorage) std::vector<std::unique_ptr<YNamedBlock>>().swap(m_records);
}
