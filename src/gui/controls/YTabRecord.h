#pragma once

#include "core/containers/YTaggedEntryTable.h"
#include "gui/control/YControl.h"
#include "gui/control/YControlReparent.h"
#include "gui/drawing/text/YText.h"

#include <memory>
#include <vector>

// One tab of a tab set: its page, its caption and the tab button's own copy of it, the record that
// moved the page into the tab set, and what owners hang on the tab. Destroying the record releases
// what others share in a fixed order, and puts a moved page back where it came from.
class YTabRecord {
public:
    YTabRecord() = default;
    YTabRecord(const YTabRecord&) = delete;
    YTabRecord& operator=(const YTabRecord&) = delete;
    virtual ~YTabRecord();

    YControl* page = nullptr;
    YSharedText caption;
    YSharedText buttonCaption;
    // The record that moved the page in; executed (the page goes back) when the tab goes.
    std::unique_ptr<YControlReparent> reparent;
    YTaggedEntryTable<4> tagged;
    // One attachment: an object the tab may own.
    YTaggedEntry attachment;
    std::vector<void*> pointers;
    YControlCallbacks event;
};
