/*
 * Defines the virtual destructor out of line, giving the class one home for it.
 */
#include "core/containers/YTaggedEntryTable.h"

YSlotObject::~YSlotObject() = default;
