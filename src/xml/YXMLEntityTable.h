#pragma once

#include "core/text/YString.h"

#include <cstdint>
#include <memory>

// One character that XML text must not carry as itself, and the name of its reference.
struct YXMLEntity {
    char16_t character;
    const char* name;
};

// The six entities that XML text is written and read with: '&', '<', '>', the apostrophe, the
// double quote and the line feed. The ampersand comes first, so that escaping entity by entity
// never escapes the references that earlier steps inserted.
class YXMLEntityTable {
public:
    static constexpr int32_t kEntityCount = 6;

    // The table without its lookup: escaping then works one entity at a time.
    YXMLEntityTable();
    YXMLEntityTable(const YXMLEntityTable&) = delete;
    YXMLEntityTable& operator=(const YXMLEntityTable&) = delete;
    ~YXMLEntityTable();

    // The program-wide entity list, in table order.
    static const YXMLEntity* GetEntities();

    // Prepares the per-character lookup, so that escaping is one pass over a text; worth it for a
    // writer that escapes many values.
    void BuildLookup();
    bool HasLookup() const { return m_lookup != nullptr; }

    // Replaces every entity character by its reference ("&amp;" for '&'); the result is the same
    // with and without the lookup.
    void Escape(YString& out, const YString& text) const;
    // Appends the escaped text to out (which must not be the text itself).
    void AppendEscaped(YString& out, const YString& text) const;
    // Replaces every reference of the six entities by its character, its name compared without
    // regard to ASCII case or accents. Any other '&' (other names, other numeric references, a
    // name without ';') stays as it is.
    void Unescape(YString& out, const YString& text) const;

private:
    struct Lookup;
    void EscapeWithLookup(const Lookup& lookup, YString& out, const YString& text) const;
    void AppendWithLookup(const Lookup& lookup, YString& out, const YString& text) const;

    const YXMLEntity* m_entries;
    int32_t m_count;
    std::unique_ptr<Lookup> m_lookup;
};

// The text escaped with the six entities, for callers that put plain text into markup.
void EscapeXMLText(YString& out, const YString& text);
