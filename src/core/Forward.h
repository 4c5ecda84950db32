#pragma once

// The core classes, for headers that only pass them by reference or pointer.

#include <cstdint>

template <int32_t InlineCapacity> class YTextStorage;
class YString;
class YShortString;
class YHashedString;
class YStringAppender;
class YStringArray;
class YPointerArray;
template <class Object> class YOwnedArray;
class YDoubleArray;
template <class Value> class YStringHashMap;
// Whether a map of object pointers deletes its objects.
enum class YMapOwnership { Owned, Borrowed };
template <class Object, YMapOwnership Ownership = YMapOwnership::Owned> class YStringObjectMap;
class YStringTextMap;
template <class Object> class YPointerMap;
class YException;
class YFormatter;
class YFormatScanner;
class YLock;
class YCriticalSection;
class YLockGuard;
class YTextFilter;
class YTextSearchTerm;
class YCharacterFilter;
template <int32_t N> class YNameIndex;
class YBuffer;
class YBufferRecordPool;
class YVariant;
class YCodec;
class YASCIICodec;
class YUTF8Codec;
class YUTF16Codec;
class YCodePageCodec;
struct YCodePage;
struct YTextStreamBuffer;
class YFileType;
class YFileTypeList;
struct YScratchBufferNode;
class YScratchBufferList;
class YScratchBufferPool;
class YListItem;
class YListItemSource;
struct YNamedBlock;
class YNamedBlockArray;
struct YStringPair;
class YColorPair;
class YLogFrequencyScale;
// The stream base and the streams that values and codecs read and write through.
class YStream;
class YProgressSink;
class YMemoryStream;
class YZLIBStream;
class YStreamWriteBuffer;
