#pragma once

#include <cstddef>
#include <type_traits>
#include <typeinfo>

// dynamic_cast for paths that cast objects of the same few classes over and over (a style asking
// each control it paints for its value interface). What the cast makes of an object depends on the
// object's class alone, as long as the source class occurs once in it, which holds for the classes
// this is used on: the distance the cast moves the pointer is remembered per class, on each thread
// for the last classes it met, so that a repeated cast costs a comparison instead of a walk of the
// class hierarchy.
template <class To, class From>
To* CachedCast(From* from) {
    static_assert(std::is_polymorphic_v<From>);
    using Byte = std::conditional_t<std::is_const_v<From>, const char, char>;
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool castable = false;
    };
    constexpr std::size_t kEntries = 4;
    thread_local Entry entries[kEntries];
    thread_local std::size_t next = 0;
    if (!from) return nullptr;
    const std::type_info* type = &typeid(*from);
    for (const Entry& entry : entries)
        if (entry.type == type)
            return entry.castable ? reinterpret_cast<To*>(reinterpret_cast<Byte*>(from) + entry.offset) : nullptr;
    To* to = dynamic_cast<To*>(from);
    entries[next] = {type, to ? reinterpret_cast<Byte*>(to) - reinterpret_cast<Byte*>(from) : 0, to != nullptr};
    next = (next + 1) % kEntries;
    return to;
}
