#pragma once

#include "core/containers/YRecordPool.h"
#include "core/values/YVariant.h"
#include "xml/Forward.h"
#include "xml/YXMLCompactValue.h"

// The program-wide pools of document items and attribute nodes. Documents hold thousands of them,
// so both take 1 MiB blocks. They are never destroyed, so records may still be returned by the
// destructors of static documents at exit.
using YXMLItemPool = YRecordPool<YXMLItem>;
using YAttributeNodePool = YRecordPool<YXMLAttributeNode>;
// The full variants of attribute values that were asked for as variants; few, so small blocks.
using YXMLVariantPool = YRecordPool<YVariant>;

YXMLItemPool& GetXMLItemPool();
YAttributeNodePool& GetAttributeNodePool();
YXMLVariantPool& GetXMLVariantPool();
// The characters of attribute texts of checksum and path length: many, so large blocks.
using YXMLTextPool = YRecordPool<YXMLTextRecord>;
YXMLTextPool& GetXMLTextPool();
