/*
 * Gives the destructor of YSlotObject its definition, outside the header.
 */
#include "xml_net/YTaggedSlot.h"

YSlotObject::~YSlotObject() = default;
