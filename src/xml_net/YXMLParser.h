#pragma once

#include "core/YString.h"
#include "xml_net/Forward.h"

class YXMLAttributeList;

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
// Malformed markup throws YException "Invalid file contents. ..." (code 256).
bool ParseXMLText(YXMLParserCallbacks& callbacks, YXMLTokenizer& tokenizer);
