/*
 * Keeps one process-wide table, guarded by a mutex, from a name's exact text to its ready-made key
 * and item name. FindLastingName looks a name up and adds it on a miss; the two wrappers copy from
 * the entry, or build an ordinary value when they get null.
 */
#include "xml/YXMLLastingNames.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct LastingNameTable {
    std::mutex lock;
    // Nodes of the map never move, so entries handed out stay where they are.
    std::unordered_map<std::u16string, YXMLLastingName> names;
};

// Never destroyed: static documents may still drop handles of these names at exit.
union LastingNameHolder {
    LastingNameHolder() : table() {}
    ~LastingNameHolder() {}
    LastingNameTable table;
};

LastingNameTable& Table() {
    static LastingNameHolder holder;
    return holder.table;
}

} // namespace

const YXMLLastingName* FindLastingName(const YString& name) {
    if (name.IsEmpty()) return nullptr;
    std::u16string text;
    text.reserve(static_cast<std::size_t>(name.GetLength()));
    for (int32_t i = 0; i < name.GetLength(); ++i) text.push_back(name.GetAt(i));
    LastingNameTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.lock);
    const auto found = table.names.find(text);
    // The pointer is used after the lock is released, which works because entries are never erased
    // or changed.
    if (found != table.names.end()) return &found->second;
    // Checked after the lookup, so a full table still returns the names it holds; with 2047
    // entries one more fits.
    if (table.names.size() >= static_cast<std::size_t>(kMostLastingNames)) return nullptr;
    YXMLLastingName lasting{YXMLSharedKey::MakeLasting(YHashedString(name)), YXMLShared<YString>::MakeLasting(name)};
    return &table.names.emplace(std::move(text), std::move(lasting)).first->second;
}

YXMLSharedKey LastingKeyOf(const YString& name) {
    if (const YXMLLastingName* lasting = FindLastingName(name)) return lasting->key;
    return YXMLSharedKey(YHashedString(name));
}

YXMLShared<YString> LastingItemNameOf(const YString& name) {
    if (const YXMLLastingName* lasting = FindLastingName(name)) return lasting->name;
    return YXMLShared<YString>(name);
}
