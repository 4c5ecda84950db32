#pragma once

#include "core/containers/YTaggedEntryTable.h"

#include <cstdint>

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
