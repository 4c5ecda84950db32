#pragma once

// The XML classes, for headers that only pass them by reference or pointer.

class YSlotObject;
struct YTaggedSlot;
template <class T> class YRecordPool;
class YXMLAttributeNode;
class YXMLAttributeList;
class YXMLItemList;
class YXMLItemBase;
class YXMLItem;
class YXMLSubItemIterator;
class YXMLTreeIterator;
class YTextStreamReader;
class YTextStreamWriter;
class YXMLEntityTable;
class YXMLTokenizer;
class YXMLParserCallbacks;
class YXMLDocumentBuilder;
