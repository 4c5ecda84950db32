#include "xml/YXMLRecordPool.h"

#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

namespace {

// Pools that are constant-initialised and whose destructors never run. Those that a document's
// load and destruction fill and empty by the hundred thousand keep shelves per thread.
template <class T> union PoolHolder {
    constexpr explicit PoolHolder(YRecordBlocks blocks = YRecordBlocks::kLarge,
                                  YRecordCaching caching = YRecordCaching::kPerThread)
        : pool(blocks, caching) {}
    ~PoolHolder() {}
    YRecordPool<T> pool;
};

constinit PoolHolder<YXMLItem> g_itemPool;
constinit PoolHolder<YXMLAttributeNode> g_nodePool;
constinit PoolHolder<YVariant> g_variantPool(YRecordBlocks::kSmall, YRecordCaching::kShared);
constinit PoolHolder<YXMLTextRecord> g_textPool;

} // namespace

YXMLItemPool& GetXMLItemPool() { return g_itemPool.pool; }

YAttributeNodePool& GetAttributeNodePool() { return g_nodePool.pool; }

YXMLVariantPool& GetXMLVariantPool() { return g_variantPool.pool; }

YXMLTextPool& GetXMLTextPool() { return g_textPool.pool; }
