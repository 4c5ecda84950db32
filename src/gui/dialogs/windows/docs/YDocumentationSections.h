#pragma once

#include "core/text/YString.h"

#include <cstdint>

class YControl;
class YDocumentationContext;
class YXMLItem;

// Documents a window (or a control subtree) that is on screen: its picture is taken and its
// sections written inline (placement 0, or -1 at depth 0) or as a nested sub-window block. A
// window is documented once per run unless the title is "#". Throws "Window has been unexpectedly
// closed." when the control is not shown.
void DocumentSubWindow(YControl& control, YDocumentationContext& context, const YString& title, int32_t placement,
                       bool includePlain);
// The section of one control (heading, picture, help), its control type for the "Used controls"
// list, and the sections of its children.
void DocumentControl(YControl& control, YDocumentationContext& context, const YString& title, bool includePlain);
// The control's help record: "info" (its help markup) and, for controls that describe their kind,
// "controlname", "control" and "controlitem" sub-items.
void CollectControlHelp(YControl& control, YXMLItem& item);
// A help writer of control classes built above this library: true when it knew the control and
// filled the item. CollectControlHelp asks the added writers in order.
using YControlHelpWriter = bool (*)(YControl& control, YXMLItem& item);
void AddControlHelpWriter(YControlHelpWriter writer);
// The text between the first "<name>" and "</name>" of a help text; empty without one.
YString ExtractHelpName(const YString& help);
