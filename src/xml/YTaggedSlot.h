#pragma once

#include "core/containers/YTaggedEntryTable.h"

#include <cstdint>
#include <memory>

// A place for one object of the user's: {kind, object, owned}. Kind 0 is empty and kind 2 holds
// an object. The framework code never fills a slot; it only empties it when its holder goes.
struct YTaggedSlot {
    static constexpr int32_t kEmpty = 0;
    static constexpr int32_t kObject = 2;

    int32_t kind = kEmpty;
    YSlotObject* object = nullptr;
    bool owned = false;

    YTaggedSlot() = default;
    YTaggedSlot(const YTaggedSlot&) = delete;
    YTaggedSlot& operator=(const YTaggedSlot&) = delete;
    ~YTaggedSlot() { Release(); }

    // Deletes an owned object and empties the slot.
    void Release() noexcept {
        if (kind == kObject && object && owned) delete object;
        kind = kEmpty;
        object = nullptr;
        owned = false;
    }
};

// A slot made on first use: a document has hundreds of thousands of holders and few of them ever
// get an object, so the empty ones take a pointer's room only.
class YLazyTaggedSlot {
public:
    YTaggedSlot& Get() {
        if (!m_slot) m_slot = std::make_unique<YTaggedSlot>();
        return *m_slot;
    }
    // Deletes an owned object and empties the slot.
    void Release() noexcept { m_slot.reset(); }

private:
    std::unique_ptr<YTaggedSlot> m_slot;
};
