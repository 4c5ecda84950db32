#pragma once

#include "core/text/YString.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLLastingNames.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The names a document reader has met, by their spelling in the input: a document uses a few
// dozen element and attribute names over and over, so a name is decoded, checked and hashed once
// and every further use copies the finished text and key (lasting ones where the program-wide
// table has room).
class YXMLNameCache {
public:
    struct Entry {
        std::string spelling;
        YString name;
        // Shared by the attribute nodes of this name.
        YXMLSharedKey key;
        // Shared by the items of this name.
        YXMLShared<YString> shared;
        // The attribute name that followed this name in the last tag that had it (for an element
        // name, the tag's first attribute): tags of one kind list their attributes alike, so a
        // reader tries this one before looking the spelling up. Null, or an entry of a cache.
        mutable const Entry* follower = nullptr;
    };

    // Whether the entry is spelled exactly so.
    static bool IsSpelled(const Entry& entry, const void* spelling, std::size_t size) {
        return entry.spelling.size() == size && SameBytes(entry.spelling.data(), static_cast<const unsigned char*>(spelling), size);
    }

    // The entry of exactly this spelling, or null.
    const Entry* Find(const void* spelling, std::size_t size) const {
        const auto* bytes = static_cast<const unsigned char*>(spelling);
        for (uint32_t slot = SlotOf(bytes, size);; slot = (slot + 1) & (kSlots - 1)) {
            const uint8_t index = m_slots[slot];
            if (index == 0) return nullptr;
            const Entry& entry = m_entries[index - 1u];
            if (IsSpelled(entry, bytes, size)) return &entry;
        }
    }

    // Keeps the finished name of a spelling; a full cache keeps nothing more. The entry, or null
    // when it was not kept.
    const Entry* Add(const void* spelling, std::size_t size, const YString& name) {
        if (m_entries.size() >= kCapacity || size > kLongestSpelling) return nullptr;
        if (m_entries.empty()) m_entries.reserve(kCapacity); // entries never move
        const auto* bytes = static_cast<const unsigned char*>(spelling);
        const YXMLLastingName* lasting = FindLastingName(name);
        m_entries.push_back(Entry{std::string(reinterpret_cast<const char*>(bytes), size), name,
                                  lasting ? lasting->key : YXMLSharedKey(YHashedString(name)),
                                  lasting ? lasting->name : YXMLShared<YString>(name)});
        uint32_t slot = SlotOf(bytes, size);
        while (m_slots[slot] != 0) slot = (slot + 1) & (kSlots - 1);
        m_slots[slot] = static_cast<uint8_t>(m_entries.size());
        return &m_entries.back();
    }

private:
    // Beyond these a document is not of the repetitive kind, and keeping more would cost more than
    // it saves. The slots are kept at most an eighth full, so a search ends at once.
    static constexpr std::size_t kCapacity = 32;
    static constexpr std::size_t kLongestSpelling = 256;
    static constexpr uint32_t kSlots = 256;

    // A name's few bytes compared in words, without a call.
    static bool SameBytes(const char* first, const unsigned char* second, std::size_t size) {
        const auto word = [](const void* at) {
            uint64_t value;
            std::memcpy(&value, at, sizeof(value));
            return value;
        };
        if (size < 8) {
            for (std::size_t i = 0; i < size; ++i)
                if (static_cast<unsigned char>(first[i]) != second[i]) return false;
            return true;
        }
        for (std::size_t at = 0; at + 8 < size; at += 8)
            if (word(first + at) != word(second + at)) return false;
        // The last word may overlap the one before it.
        return word(first + size - 8) == word(second + size - 8);
    }

    // From the length and the first and last two bytes: names of one document differ there.
    static uint32_t SlotOf(const unsigned char* bytes, std::size_t size) {
        uint32_t h = static_cast<uint32_t>(size) * 0x9E3779B1u;
        if (size > 0) h ^= (bytes[0] | (uint32_t{bytes[size - 1]} << 8)) * 0x85EBCA77u;
        if (size > 1) h ^= (bytes[1] | (uint32_t{bytes[size - 2]} << 8)) * 0xC2B2AE3Du;
        return (h ^ (h >> 16)) & (kSlots - 1);
    }

    std::vector<Entry> m_entries;
    std::array<uint8_t, kSlots> m_slots{}; // entry index + 1, 0 for a free slot
};
