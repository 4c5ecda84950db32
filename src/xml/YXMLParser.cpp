#include "xml/YXMLParser.h"

#include "core/codecs/YCodec.h"
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "xml/YTextStreamReader.h"
#include "xml/YXMLAttributeList.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLEntityTable.h"
#include "xml/YXMLNameCache.h"
#include "xml/YXMLTokenizer.h"

#include <algorithm>

YXMLParserCallbacks::~YXMLParserCallbacks() = default;

namespace {

YString OneCharacter(char16_t c) { return YString(&c, 1); }

// The character that a message shows: the special character found, or one blank for anything else.
YString Shown(char16_t special) { return special ? OneCharacter(special) : YString(" "); }

class YXMLParser {
public:
    YXMLParser(YXMLParserCallbacks& callbacks, YXMLTokenizer& tokenizer)
        : m_callbacks(callbacks), m_tokenizer(tokenizer),
          m_maxAttributes(GetXMLDocumentLimits().maxElements) {}

    bool Run();

private:
    // Each returns true when a callback ended the parse.
    bool ReadClosingTag();
    bool ReadStartTag();
    void ReadAttribute(YXMLAttributeList& attributes, const YXMLSharedKey& key);
    // Makes a node for the key, has setValue fill it and appends it; a failure destroys the node.
    template <class SetValue>
    void AppendAttribute(YXMLAttributeList& attributes, const YXMLSharedKey& key, SetValue&& setValue);
    // The next token as a name: a text made once per spelling and kept in the cache (the spare
    // entry holds one the cache does not keep, until the next read with the same spare). The
    // expected entry, when given, is tried first.
    const YXMLNameCache::Entry& ReadName(YXMLNameCache& cache, YXMLNameCache::Entry& spare,
                                         const YXMLNameCache::Entry* expected = nullptr);
    // The same for a name already read.
    const YXMLNameCache::Entry& FindName(const char16_t* chars, int32_t length, YXMLNameCache& cache,
                                         YXMLNameCache::Entry& spare, const YXMLNameCache::Entry* expected);
    // The attribute name that follows the previous name (or the element's name) in a tag, which
    // becomes the previous one's follower.
    const YXMLNameCache::Entry& FollowName(const YXMLNameCache::Entry*& previous, const YXMLNameCache::Entry& name);
    // Throws the YXMLLimitException of a tag that already holds as many attributes as it may.
    void CheckAttributeRoom(const YXMLAttributeList& attributes) const;
    // Appends a node for a quoted value's units.
    void AppendQuotedValue(YXMLAttributeList& attributes, const YXMLSharedKey& key, std::u16string_view units,
                           bool references);
    // Decodes the references of a text that holds any.
    void Unescape(YString& text) const;
    void ReadDeclaration();
    void ApplyEncoding(const YXMLAttributeList& attributes);

    YXMLParserCallbacks& m_callbacks;
    YXMLTokenizer& m_tokenizer;
    YXMLEntityTable m_entities;
    YString m_text;
    int64_t m_maxAttributes;
    YXMLNameCache m_elementNames;
    YXMLNameCache m_attributeNames;
    YXMLNameCache::Entry m_spareElementName;
    YXMLNameCache::Entry m_spareAttributeName;
};

bool YXMLParser::Run() {
    int64_t completed = 0;
    for (;;) {
        m_tokenizer.ReadTextUntil(m_text, u'<');
        Unescape(m_text);
        if (!m_text.IsEmpty() && m_callbacks.OnText(m_text)) break;
        if (m_tokenizer.IsAtEnd()) break;
        switch (m_tokenizer.ReadSpecial()) {
        case u'/':
            if (ReadClosingTag()) return true;
            break;
        case u'!': ReadDeclaration(); break;
        case 0: // a word or the end of the input
            if (ReadStartTag()) return true;
            break;
        default: // '<' and the stray special character are dropped
            break;
        }
        ++completed;
    }
    // Input that ends before any markup is no document at all.
    return completed > 0;
}

const YXMLNameCache::Entry& YXMLParser::ReadName(YXMLNameCache& cache, YXMLNameCache::Entry& spare,
                                                 const YXMLNameCache::Entry* expected) {
    const char16_t* chars;
    int32_t length;
    m_tokenizer.ReadTokenUnits(chars, length);
    static constexpr char16_t kNoCharacters[1] = {0};
    if (!chars) chars = kNoCharacters; // the end of the input: the empty name
    return FindName(chars, length, cache, spare, expected);
}

const YXMLNameCache::Entry& YXMLParser::FindName(const char16_t* chars, int32_t length, YXMLNameCache& cache,
                                                 YXMLNameCache::Entry& spare,
                                                 const YXMLNameCache::Entry* expected) {
    const std::size_t size = static_cast<std::size_t>(length) * sizeof(char16_t);
    if (expected && YXMLNameCache::IsSpelled(*expected, chars, size)) return *expected;
    if (const YXMLNameCache::Entry* entry = cache.Find(chars, size)) return *entry;
    const YString name(chars, length);
    if (const YXMLNameCache::Entry* entry = cache.Add(chars, size, name)) return *entry;
    spare.name = name;
    spare.key = YXMLSharedKey(YHashedString(name));
    return spare;
}

void YXMLParser::Unescape(YString& text) const {
    const bool references = text.VisitText([](const auto* chars, int32_t length) {
        return std::find(chars, chars + length, '&') != chars + length;
    });
    if (references) m_entities.Unescape(text, text);
}

bool YXMLParser::ReadClosingTag() {
    const YString& name = ReadName(m_elementNames, m_spareElementName).name;
    if (m_tokenizer.ReadSpecial() != u'>')
        ThrowXMLContentError("Invalid closing element syntax. '{0}'", name);
    YXMLAttributeList none;
    return m_callbacks.OnElement(name, none, true);
}

bool YXMLParser::ReadStartTag() {
    const YXMLNameCache::Entry& element = ReadName(m_elementNames, m_spareElementName);
    const YString& name = element.name;
    if (name.IsEmpty()) ThrowXMLContentError("No element name found. '{0}'", " ");
    // The name read last in this tag, whose follower is the attribute name expected next.
    const YXMLNameCache::Entry* previous = &element;
    YXMLAttributeList attributes;
    bool closing = false;
    for (;;) {
        std::u16string_view nameUnits;
        std::u16string_view valueUnits;
        bool references = false;
        // Tags of one kind list their attributes alike: the expected name is tried in place first.
        const YXMLNameCache::Entry* expected = previous->follower;
        if (expected && m_tokenizer.ReadPlainAttributeNamed(expected->spelling.data(), expected->spelling.size(),
                                                            valueUnits, references)) {
            FollowName(previous, *expected);
            CheckAttributeRoom(attributes);
            AppendQuotedValue(attributes, expected->key, valueUnits, references);
            continue;
        }
        if (m_tokenizer.ReadPlainAttribute(nameUnits, valueUnits, references)) {
            const YXMLNameCache::Entry& attributeName = FollowName(
                previous, FindName(nameUnits.data(), static_cast<int32_t>(nameUnits.size()), m_attributeNames,
                                   m_spareAttributeName, previous->follower));
            CheckAttributeRoom(attributes);
            AppendQuotedValue(attributes, attributeName.key, valueUnits, references);
            continue;
        }
        const int32_t c = m_tokenizer.PeekNonBlank();
        if (c == u'>') {
            m_tokenizer.SkipCharacter();
            break;
        }
        if (c == u'/') {
            m_tokenizer.SkipCharacter();
            const char16_t next = m_tokenizer.ReadSpecial();
            if (next != u'>') ThrowXMLContentError("Invalid element finishing sequence. '{0}'", Shown(next));
            if (m_callbacks.OnElement(name, attributes, false)) return true;
            closing = true;
            break;
        }
        if (YXMLTokenizer::IsSpecial(c))
            ThrowXMLContentError("Special character found where attribute was expected. '{0}'",
                                 OneCharacter(static_cast<char16_t>(c)));
        const YXMLNameCache::Entry& attributeName =
            FollowName(previous, ReadName(m_attributeNames, m_spareAttributeName, previous->follower));
        if (attributeName.name.GetLength() == 1 && attributeName.name.GetAt(0) == u'?') {
            const char16_t next = m_tokenizer.ReadSpecial();
            if (next != u'>') ThrowXMLContentError("Invalid special element sequence. '{0}'", Shown(next));
            closing = true;
            break;
        }
        CheckAttributeRoom(attributes);
        ReadAttribute(attributes, attributeName.key);
    }
    if (name.GetAt(0) == u'?') {
        // A declaration sends no event; only its encoding counts.
        ApplyEncoding(attributes);
        return false;
    }
    return m_callbacks.OnElement(name, attributes, closing);
}

const YXMLNameCache::Entry& YXMLParser::FollowName(const YXMLNameCache::Entry*& previous,
                                                   const YXMLNameCache::Entry& name) {
    // The spare entries carry no spelling, so they are never expected.
    if (&name != &m_spareAttributeName) previous->follower = &name;
    previous = &name;
    return name;
}

void YXMLParser::CheckAttributeRoom(const YXMLAttributeList& attributes) const {
    // The nodes of one tag wait here until the callee takes them, so their number is bounded as
    // a document's elements are.
    if (attributes.GetCount() >= m_maxAttributes)
        throw YXMLLimitException(YFormatter("Invalid file contents. The document has more than {0} elements.")
                                     .AddInteger(m_maxAttributes),
                                 256);
}

void YXMLParser::AppendQuotedValue(YXMLAttributeList& attributes, const YXMLSharedKey& key,
                                   std::u16string_view units, bool references) {
    // A quoted value without references goes from the line into its node as it stands.
    if (!references) {
        AppendAttribute(attributes, key, [&](YXMLAttributeNode& node) {
            node.SetValueUnits(units.data(), static_cast<int32_t>(units.size()));
        });
        return;
    }
    YString value(units.data(), static_cast<int32_t>(units.size()));
    m_entities.Unescape(value, value);
    AppendAttribute(attributes, key, [&](YXMLAttributeNode& node) { node.SetValueText(value); });
}

void YXMLParser::ReadAttribute(YXMLAttributeList& attributes, const YXMLSharedKey& key) {
    const int32_t equals = m_tokenizer.PeekNonBlank();
    if (equals != u'=') {
        const char16_t shown = YXMLTokenizer::IsSpecial(equals) ? static_cast<char16_t>(equals) : 0;
        ThrowXMLContentError("Invalid character found where attribute was expected. '{0}'", Shown(shown));
    }
    m_tokenizer.SkipCharacter();
    const int32_t c = m_tokenizer.PeekNonBlank();
    if (c == u'"') {
        m_tokenizer.SkipCharacter();
        bool references = false;
        const std::u16string_view units = m_tokenizer.ReadRawUntilCharacter(u'"', references);
        AppendQuotedValue(attributes, key, units, references);
        return;
    }
    // An unquoted value is one token; a stray special character before it is dropped.
    if (YXMLTokenizer::IsSpecial(c)) m_tokenizer.SkipCharacter();
    YString value;
    m_tokenizer.ReadToken(value);
    Unescape(value);
    AppendAttribute(attributes, key, [&](YXMLAttributeNode& node) { node.SetValueText(value); });
}

template <class SetValue>
void YXMLParser::AppendAttribute(YXMLAttributeList& attributes, const YXMLSharedKey& key, SetValue&& setValue) {
    YXMLAttributeNode* node = YXMLAttributeNode::CreateEmpty(key);
    try {
        setValue(*node);
    } catch (...) {
        YXMLAttributeNode::Destroy(node);
        throw;
    }
    attributes.Append(node);
}

void YXMLParser::ApplyEncoding(const YXMLAttributeList& attributes) {
    // The name compares ignoring case and accents, as names do everywhere in documents.
    const YXMLAttributeNode* node = attributes.GetFirst();
    while (node && YString(node->GetName()).CompareNoCase("encoding") != 0) node = node->GetNext();
    if (!node) return;
    const YCodec& codec = YCodec::FindByName(node->GetValueText());
    if (YTextStreamReader* source = m_tokenizer.GetSource()) source->SetCodec(codec);
}

void YXMLParser::ReadDeclaration() {
    const int32_t c = m_tokenizer.PeekNonBlank();
    if (c == YXMLTokenizer::kEndOfInput) return;
    m_tokenizer.SkipCharacter();
    YString content;
    if (c == u'[') {
        YString keyword;
        m_tokenizer.ReadTextUntil(keyword, u'[');
        m_tokenizer.ReadUntilSequence(content, "]]>");
        if (keyword.CompareNoCase("CDATA") != 0) return;
        content.TrimLeft();
        content.TrimRight();
        // The section is text whatever the callee answers.
        if (!content.IsEmpty()) m_callbacks.OnText(content);
    } else if (c == u'-') {
        m_tokenizer.ReadUntilSequence(content, "-->");
    } else {
        m_tokenizer.ReadUntilCharacter(content, u'>', true);
    }
}

} // namespace

bool ParseXMLText(YXMLParserCallbacks& callbacks, YXMLTokenizer& tokenizer) {
    return YXMLParser(callbacks, tokenizer).Run();
}
