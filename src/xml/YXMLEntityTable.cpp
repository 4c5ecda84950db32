/*
 * Turns six special characters into XML references and back. Escaping takes one of two routes:
 * replacing one entity at a time over the whole text or, once BuildLookup has run, a single pass
 * that checks each character against a flag array. Unescaping is a single pass that tries the
 * entity names at each '&' and needs no lookup. Both single passes gather their output in a fixed
 * buffer, which must be flushed at the end.
 */
#include "xml/YXMLEntityTable.h"

#include "core/text/YStringCompare.h"

#include <algorithm>
#include <array>

namespace {

// Names must be lower case, because IsReferenceTo folds only the text's side. Characters must have
// codes below 256, because BuildLookup uses them as array indexes.
constexpr YXMLEntity kEntities[YXMLEntityTable::kEntityCount] = {
    {u'&', "amp"}, {u'<', "lt"}, {u'>', "gt"}, {u'\'', "apos"}, {u'"', "quot"}, {u'\n', "#10"},
};

constexpr int32_t NameLength(const char* name) { return ytext::LengthOf(name); }

// Output gathered in steps of 1024 characters, so that a long value grows its text a few times
// rather than once per character.
class YChunkedText {
public:
    explicit YChunkedText(YString& target) : m_target(target) {}
    void Add(char16_t character) {
        if (m_count == kCapacity) Flush();
        m_chunk[m_count++] = character;
    }
    template <class Unit> void Add(const Unit* chars, int32_t count) {
        for (int32_t i = 0; i < count; ++i) Add(static_cast<char16_t>(chars[i]));
    }
    void Add(const YString& text) {
        text.VisitText([this](const auto* chars, int32_t length) { Add(chars, length); });
    }
    // The destructor does not flush, so a user must call this after the last Add or lose up to
    // 1024 characters.
    void Flush() {
        m_target.Append(m_chunk, m_count);
        m_count = 0;
    }

private:
    static constexpr int32_t kCapacity = 1024;
    YString& m_target;
    char16_t m_chunk[kCapacity];
    int32_t m_count = 0;
};

YString ReferenceOf(const YXMLEntity& entity) {
    YString reference(u"&");
    reference.Append(YString::FromCString(entity.name));
    reference.Append(u';');
    return reference;
}

// Whether the characters at chars (available more) spell the name followed by ';'. Letters match
// without regard to ASCII case and accents, as names are compared everywhere in documents.
template <class Unit> bool IsReferenceTo(const Unit* chars, int32_t available, const char* name) {
    const int32_t length = NameLength(name);
    // The length test comes first and keeps the read of chars[length] in bounds: "lt" at the very
    // end of a text has 2 characters available but needs 3.
    if (available < length + 1 || chars[length] != u';') return false;
    for (int32_t i = 0; i < length; ++i) {
        char16_t c = FoldAccentedCharacter(static_cast<char16_t>(chars[i]));
        if (c >= u'A' && c <= u'Z') c += 32;
        if (c != static_cast<char16_t>(name[i])) return false;
    }
    return true;
}

} // namespace

// Flag per character code below 256: 0 for a character that stays, else 1 + the entity's index.
struct YXMLEntityTable::Lookup {
    std::array<uint8_t, 256> entity{};
    YString references[kEntityCount];
};

YXMLEntityTable::YXMLEntityTable() : m_entries(GetEntities()), m_count(kEntityCount) {}

// Defined here because destroying m_lookup needs the complete Lookup type.
YXMLEntityTable::~YXMLEntityTable() = default;

const YXMLEntity* YXMLEntityTable::GetEntities() { return kEntities; }

void YXMLEntityTable::BuildLookup() {
    auto lookup = std::make_unique<Lookup>();
    for (int32_t i = 0; i < m_count; ++i) {
        // The index is stored plus one so that 0 can mean "no entity": '<' at index 1 is stored as
        // 2, and AppendWithLookup subtracts the one again.
        lookup->entity[m_entries[i].character] = static_cast<uint8_t>(i + 1);
        lookup->references[i] = ReferenceOf(m_entries[i]);
    }
    m_lookup = std::move(lookup);
}

void YXMLEntityTable::Escape(YString& out, const YString& text) const {
    if (m_lookup) {
        EscapeWithLookup(*m_lookup, out, text);
        return;
    }
    YString result(text);
    for (int32_t i = 0; i < m_count; ++i)
        result.ReplaceCharacterWithText(m_entries[i].character, ReferenceOf(m_entries[i]));
    // Assigned only at the end, so out may be the same object as text.
    out = std::move(result);
}

void YXMLEntityTable::AppendEscaped(YString& out, const YString& text) const {
    if (!m_lookup) {
        // Escape replaces its target, so a temporary keeps what out already holds.
        YString escaped;
        Escape(escaped, text);
        out.Append(escaped);
        return;
    }
    AppendWithLookup(*m_lookup, out, text);
}

void YXMLEntityTable::EscapeWithLookup(const Lookup& lookup, YString& out, const YString& text) const {
    YString result;
    AppendWithLookup(lookup, result, text);
    out = std::move(result);
}

void YXMLEntityTable::AppendWithLookup(const Lookup& lookup, YString& out, const YString& text) const {
    text.VisitText([&](const auto* chars, int32_t length) {
        YChunkedText chunks(out);
        for (int32_t i = 0; i < length; ++i) {
            const char16_t c = chars[i];
            // The array has 256 entries, so higher codes must not index it.
            const uint8_t entity = c < 256 ? lookup.entity[c] : 0;
            if (entity)
                chunks.Add(lookup.references[entity - 1]);
            else
                chunks.Add(c);
        }
        chunks.Flush();
    });
}

void YXMLEntityTable::Unescape(YString& out, const YString& text) const {
    if (text.Find(YString(u"&")) < 0) {
        out = text;
        return;
    }
    YString result;
    text.VisitText([&](const auto* chars, int32_t length) {
        YChunkedText chunks(result);
        for (int32_t i = 0; i < length; ++i) {
            const YXMLEntity* found = nullptr;
            if (chars[i] == u'&') {
                for (int32_t e = 0; e < m_count && !found; ++e) {
                    if (IsReferenceTo(chars + i + 1, length - i - 1, m_entries[e].name))
                        found = m_entries + e;
                }
            }
            if (!found) {
                chunks.Add(static_cast<char16_t>(chars[i]));
                continue;
            }
            chunks.Add(found->character);
            // The loop's own ++i steps over the '&'. Output is not scanned again, so "&amp;lt;"
            // gives "&lt;" and not '<'.
            i += NameLength(found->name) + 1; // the name and its ';'
        }
        chunks.Flush();
    });
    out = std::move(result);
}

void EscapeXMLText(YString& out, const YString& text) {
    // Built once, on the first call, and without a lookup, so this takes the route of one entity
    // at a time.
    static const YXMLEntityTable table;
    table.Escape(out, text);
}
