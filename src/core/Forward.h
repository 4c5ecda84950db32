#pragma once

// The core classes, for headers that only pass them by reference or pointer.

#include <cstdint>

template <int32_t InlineCapacity>
class YTextStorage;
class YString;
class YShortString;
class YHashedString;
class YStringAppender;
class YStringArray;
class YPointerArray;
class YException;
class YFormatter;
class YFormatScanner;
class YLock;
class YCriticalSection;
class YLockGuard;
class YTextFilter;
class YTextSearchTerm;
class YCharacterFilter;
template <int32_t N>
class YNameIndex;
class YBuffer;
class YBufferRecordPool;
class YVariant;
