// Reading XML text into items.

#include "core/codecs/YCodec.h"
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/streams/YZLIBStream.h"
#include "xml/YTextStreamReader.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"
#include "xml/YXMLLastingNames.h"
#include "xml/YXMLParser.h"
#include "xml/YXMLTokenizer.h"

#include <cstring>

namespace {

// The inflated text of a compressed document, cut off with a YXMLLimitException once it grows
// beyond the documents' limit: a few hundred kilobytes of zlib data can inflate to gigabytes.
class YInflatedTextLimit : public YStream {
public:
    YInflatedTextLimit(YStream& source, int64_t limit) : m_source(source), m_limit(limit) {}

    int64_t Read(void* buffer, int64_t count) override {
        const int64_t read = m_source.Read(buffer, count);
        if (read > 0 && read > m_limit - m_total)
            throw YXMLLimitException(
                YFormatter("Invalid file contents. The document is larger than {0} bytes when decompressed.")
                    .AddInteger(m_limit),
                256);
        if (read > 0) m_total += read;
        return read;
    }

private:
    YStream& m_source;
    int64_t m_limit;
    int64_t m_total = 0;
};

} // namespace

YXMLDocumentBuilder::YXMLDocumentBuilder(YXMLItem& target)
    : m_target(target), m_maxElements(GetXMLDocumentLimits().maxElements) {}

void YXMLDocumentBuilder::CountElements(int64_t count) {
    m_elements += count;
    if (m_elements > m_maxElements)
        throw YXMLLimitException(YFormatter("Invalid file contents. The document has more than {0} elements.")
                                     .AddInteger(m_maxElements),
                                 256);
}

namespace {

bool SameText(const YString& a, const YString& b) {
    if (a.GetLength() != b.GetLength()) return false;
    // The names met while reading are UTF-16 texts, compared in one go.
    const char16_t* wideA = a.GetWideText();
    const char16_t* wideB = b.GetWideText();
    if (wideA && wideB)
        return std::memcmp(wideA, wideB, static_cast<std::size_t>(a.GetLength()) * sizeof(char16_t)) == 0;
    for (int32_t i = 0; i < a.GetLength(); ++i)
        if (a.GetAt(i) != b.GetAt(i)) return false;
    return true;
}

// The text without the blanks at its ends, made in one piece: a copy trimmed in place would first
// have to take the shared text apart.
YString Trimmed(const YString& text) {
    const auto blank = [](char16_t c) { return c <= 32; };
    int32_t first = 0;
    int32_t last = text.GetLength();
    while (first < last && blank(text.GetAt(first))) ++first;
    while (last > first && blank(text.GetAt(last - 1))) --last;
    if (first == 0 && last == text.GetLength()) return text;
    return text.Mid(first, last - first);
}

} // namespace

namespace {

// The lasting form of the name where the program-wide table has room, else one of its own.
YXMLShared<YString> NewSharedName(const YString& name) {
    const YXMLLastingName* lasting = FindLastingName(name);
    return lasting ? lasting->name : YXMLShared<YString>(name);
}

} // namespace

YXMLShared<YString> YXMLDocumentBuilder::ShareName(const YString& name) {
    if (name.IsEmpty()) return {};
    for (KnownName& known : m_names) {
        if (known.place != &name) continue;
        if (!SameText(known.name.Get(), name)) known.name = NewSharedName(name);
        return known.name;
    }
    // A document of many more names than this is not of the repetitive kind.
    static constexpr std::size_t kMostNames = 64;
    YXMLShared<YString> shared = NewSharedName(name);
    if (m_names.size() < kMostNames) m_names.push_back({&name, shared});
    return shared;
}

bool YXMLDocumentBuilder::OnElement(const YString& name, YXMLAttributeList& attributes, bool closing) {
    if (!closing) {
        CountElements(1 + int64_t{attributes.GetCount()});
        if (!m_current) {
            m_current = &m_target;
            m_target.SetName(ShareName(name));
        } else {
            m_current = &m_current->AppendSubItem(ShareName(name));
        }
        m_current->TakeAttributes(attributes);
        return false;
    }
    // Nearly every closing name is spelled as its opening one, which spares the comparison that
    // ignores case and accents.
    if (!m_current || (!SameText(m_current->GetName(), name) && m_current->GetName().CompareNoCase(name) != 0))
        ThrowXMLContentError("Invalid closing element name.");
    // The document ends with its root; whatever follows is not read.
    if (m_current == &m_target) return true;
    m_current = m_current->GetParent();
    return false;
}

bool YXMLDocumentBuilder::OnText(const YString& text) {
    // The white space between the tags of an indented document comes as one blank.
    if (text.GetLength() == 1 && text.GetAt(0) == u' ') return false;
    const YString trimmed = Trimmed(text);
    if (trimmed.IsEmpty()) return false;
    if (!m_current)
        throw YException(YFormatter("Text outside of any element. '{0}'").AddText(trimmed.Mid(0, 32)),
                         YErrorCode::General);
    if (m_current->IsValueEmpty()) {
        m_current->SetValueText(trimmed);
    } else {
        // The pieces of an element's text are joined by one blank, wherever its sub-elements stand.
        YString piece(u" ");
        piece.Append(trimmed);
        m_current->AppendValueText(piece);
    }
    return false;
}

void YXMLItem::LoadFromText(YStream& stream) {
    Clear();
    const YCodec& codec = YCodec::FindByName("utf-8");
    YTextStreamReader reader(&stream, codec, 1024);
    codec.ReadHeader(stream);
    YXMLTokenizer tokenizer(&reader);
    YXMLDocumentBuilder builder(*this);
    if (!ParseXMLText(builder, tokenizer)) throw YException("Error parsing a XML file.", YErrorCode::General);
    if (!builder.HasOpenedElement())
        throw YException("The XML does not contain any elements.", YErrorCode::General);
}

void YXMLItem::LoadXMLText(YStream& stream) {
    int64_t position = 0;
    try {
        position = stream.GetPosition();
    } catch (const YException&) {
    }
    try {
        YZLIBStream zlib;
        zlib.Init(&stream, false, 100);
        YInflatedTextLimit inflated(zlib, GetXMLDocumentLimits().maxInflatedBytes);
        LoadFromText(inflated);
        zlib.End();
        return;
    } catch (const YXMLLimitException&) {
        // Too large to load in any form: the caller learns why.
        throw;
    } catch (const YException&) {
        // Not compressed text (or not complete): the same bytes as plain text.
    }
    stream.Seek(position, YStream::kFromStart);
    LoadFromText(stream);
}
