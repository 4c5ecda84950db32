// The tab record's teardown.

#include "gui/controls/YTabRecord.h"

#include "core/YException.h"

YTabRecord::~YTabRecord() {
    event.Clear();
    pointers.clear();
    pointers.shrink_to_fit();
    tagged.Clear();
    attachment.Release();
    // The page leaves the tab set the way it came in; a failure there must not leave the destructor.
    if (reparent && reparent->GetControl()) {
        try {
            reparent->Execute();
        } catch (...) {
        }
    }
    buttonCaption = YSharedText();
    caption = YSharedText();
}
