#pragma once

#include <cstdint>

class YControl;
class YParaObject;

// The tag under which a control keeps the host's parameter object attached to it.
int32_t ParaObjectTag();

// Attaches a host's parameter object to the control that shows it: the control's change and extra
// click events reach the object as its attach flags ask, the object's change refreshes the control,
// and the control keeps the object (not owned) under the "PARA" tag. Attaching again, the same or
// another object, takes the same entry and adds no second connection.
void AttachParaObjectToWindow(YParaObject& parameter, YControl& window);

// The parameter object attached to the control, or null.
YParaObject* GetAttachedParaObject(YControl& window);
