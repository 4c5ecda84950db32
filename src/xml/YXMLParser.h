#pragma once

#include "core/text/YString.h"
#include "xml/Forward.h"
#include "xml/YXMLShared.h"

#include <vector>

class YXMLAttributeList;
class YXMLItem;

// What the XML text parser reports, in document order. Each call may stop the parse by returning
// true.
class YXMLParserCallbacks {
public:
    virtual ~YXMLParserCallbacks();
    // A start tag (closing false) or a closing tag (closing true); an empty-element tag reports
    // both. The callee may take the attribute nodes out of the list; the parser frees the rest.
    virtual bool OnElement(const YString& name, YXMLAttributeList& attributes, bool closing) = 0;
    // Text between tags with its references decoded and its white space collapsed, or the content
    // of a CDATA section (trimmed, not decoded).
    virtual bool OnText(const YString& text) = 0;

protected:
    YXMLParserCallbacks() = default;
    YXMLParserCallbacks(const YXMLParserCallbacks&) = default;
    YXMLParserCallbacks& operator=(const YXMLParserCallbacks&) = default;
};

// Parses the tokenizer's input, a lenient subset of XML: elements with attributes, text, CDATA
// sections and comments; other '<!' declarations are skipped, and of a '<?' declaration only the
// "encoding" attribute counts (it switches the codec of the tokenizer's reader). Runs until the
// input ends or a callback stops it. Returns false when the input ended before the first '<'.
// Malformed markup throws YException "Invalid file contents. ..." (code 256); a tag with more
// attributes than a stored document may hold throws a YXMLLimitException.
bool ParseXMLText(YXMLParserCallbacks& callbacks, YXMLTokenizer& tokenizer);

// The callbacks that load a document into an item: the first element becomes the item itself,
// every further one a sub-item of the element open at that point, and text pieces join the open
// element's value with single blanks. Nesting is followed through the items' parent links, so it
// takes no stack. Items and attributes together are limited as for every stored document
// (YXMLDocumentLimits); more throw a YXMLLimitException.
class YXMLDocumentBuilder : public YXMLParserCallbacks {
public:
    explicit YXMLDocumentBuilder(YXMLItem& target);

    // Throws "Invalid file contents. Invalid closing element name." (code 256) for a closing tag
    // that does not match the open element (names compared ignoring case and accents). Closing
    // the first element ends the parse.
    bool OnElement(const YString& name, YXMLAttributeList& attributes, bool closing) override;
    // Throws "Text outside of any element. '{0}'" (code 0) for text that is not blank before the
    // first element.
    bool OnText(const YString& text) override;

    bool HasOpenedElement() const { return m_current != nullptr; }

private:
    void CountElements(int64_t count);
    // The shared form of a name the parser hands over, made once per name: the parser's names
    // stay at their places in its name cache, so a place met before with the same text gives the
    // name made then.
    YXMLShared<YString> ShareName(const YString& name);

    struct KnownName {
        const YString* place;
        YXMLShared<YString> name;
    };

    std::vector<KnownName> m_names;
    YXMLItem& m_target;
    YXMLItem* m_current = nullptr;
    int64_t m_elements = 0;
    int64_t m_maxElements;
};
