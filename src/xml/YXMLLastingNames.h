#pragma once

#include "core/text/YString.h"
#include "xml/YXMLAttributeList.h"

// The element and attribute names that the document readers have met, kept for the program's
// life as lasting shared values: a program reads documents of the same few dozen names again and
// again, and the handles of a lasting name are copied and dropped without an atomic counter.
// The table holds at most kMostLastingNames names, so documents of ever new names cannot make it
// grow without end; a reader shares such names per document as before.
struct YXMLLastingName {
    YXMLSharedKey key;         // for attribute nodes
    YXMLShared<YString> name;  // for items
};

inline constexpr int32_t kMostLastingNames = 2048;

// The lasting name of exactly this text (case kept), made on first use; null for the empty name
// or once the table is full. Safe from any thread; the entry stays valid for the program's life.
const YXMLLastingName* FindLastingName(const YString& name);

// The lasting key and the lasting item name of the text, or values of their own once the table is
// full: for writers that put the same few names on many items, whose copies then share the names
// without an atomic counter as the documents read do.
YXMLSharedKey LastingKeyOf(const YString& name);
YXMLShared<YString> LastingItemNameOf(const YString& name);
