#include "xml/YXMLRecordPool.h"

#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

namespace {

// Pools that are constant-initialised and whose destructors never run.
template <class T> union PoolHolder {
    constexpr explicit PoolHolder(YRecordBlocks blocks = YRecordBlocks::kLarge) : pool(blocks) {}
    ~PoolHolder() {}
    YRecordPool<T> pool;
};

constinit PoolHolder<YXMLItem> g_itemPool;
constinit PoolHolder<YXMLAttributeNode> g_nodePool;
constinit PoolHolder<YVariant> g_variantPool(YRecordBlocks::kSmall);
constinit PoolHolder<YXMLTextRecord> g_textPool;

} // namespace

YXMLItemPool& GetXMLItemPool() { return g_itemPool.pool; }

YAttributeNodePool& GetAttributeNodePool() { return g_nodePool.pool; }

YXMLVariantPool& GetXMLVariantPool() { return g_variantPool.pool; }

YXMLTextPool& GetXMLTextPool() { return g_textPool.pool; }
