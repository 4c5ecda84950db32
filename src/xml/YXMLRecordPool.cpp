#include "xml/YXMLRecordPool.h"

#include "xml/YXMLAttributeList.h"
#include "xml/YXMLItem.h"

namespace {

// Pools that are constant-initialised and whose destructors never run.
template <class T> union PoolHolder {
    constexpr PoolHolder() : pool(YRecordBlocks::kLarge) {}
    ~PoolHolder() {}
    YRecordPool<T> pool;
};

constinit PoolHolder<YXMLItem> g_itemPool;
constinit PoolHolder<YXMLAttributeNode> g_nodePool;

} // namespace

YXMLItemPool& GetXMLItemPool() { return g_itemPool.pool; }

YAttributeNodePool& GetAttributeNodePool() { return g_nodePool.pool; }
