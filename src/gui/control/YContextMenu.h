#pragma once

#include "core/text/YStringArray.h"
#include "gui/control/Forward.h"

#include <cstdint>
#include <functional>

// The presenter of a control's context menu: shows the items at the pointer and answers the index
// chosen, or -1. The menus arrive with the controls; until then a program (or a test) installs it.
using YContextMenuPresenter = std::function<int32_t(YControl& control, const YStringArray& items)>;
void SetContextMenuPresenter(YContextMenuPresenter presenter);
const YContextMenuPresenter& GetContextMenuPresenter();

// The context menu of a right-button release: "Help" for a control that has help to show. True
// when a menu was shown.
bool OpenContextMenu(YControl& control);
