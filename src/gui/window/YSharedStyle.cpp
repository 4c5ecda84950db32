/*
 * Gives style classes without their own clone a throwing default.
 */
#include "gui/window/YSharedStyle.h"

#include "core/YException.h"
#include "core/text/YString.h"

YSharedStyle* YSharedStyle::CloneStyle() {
    throw YException(YString("Service \"Clone style\" is not implemented."), 1);
}
