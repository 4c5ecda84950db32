/*
 * Makes the standard controls available to windows built from descriptions. One registry object is
 * fetched first and then handed by reference to each control module's register function, so a
 * module keeps its element names and its creating functions together in its own file. Some of
 * these functions do more than add names: the one for static texts also sets the maker for the
 * control base's labels. A further control module joins the set with one more call in the list.
 */
#include "gui/controls/YStandardControls.h"

#include "gui/control/YGUITypeRegistry.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YComboEdit.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YListBox.h"
#include "gui/controls/YMenuBar.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/controls/YProgressBar.h"
#include "gui/controls/YRepeaterButton.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YScrollBarLinks.h"
#include "gui/controls/YSplitter.h"
#include "gui/controls/YStatic.h"
#include "gui/controls/YZoomer.h"
#include "gui/controls/selector/YItemSelector.h"
#include "gui/controls/tabset/YTabSet.h"
#include "gui/controls/tree/YTreeControl.h"
#include "gui/controls/vector/YVectorEditor.h"

void RegisterStandardControls() {
    YGUITypeRegistry& registry = EnsureTypeRegistry();
    RegisterTabSet(registry);
    RegisterTreeControl(registry);
    RegisterItemSelector(registry);
    RegisterVectorEditor(registry);
    RegisterListControls(registry);
    RegisterMenuControls(registry);
    RegisterSplitter(registry);
    RegisterProgressBar(registry);
    RegisterScrollBar(registry);
    RegisterZoomer(registry);
    RegisterStaticControls(registry);
    RegisterPanels(registry);
    RegisterButtons(registry);
    RegisterRepeaterButton(registry);
    RegisterCheckBox(registry);
    RegisterEditControls(registry);
    RegisterComboEdit(registry);
    // The last two calls take no registry: they add no element names through it.
    InstallPopupMenuPresenters();
    InstallScrollBarMakers();
}
