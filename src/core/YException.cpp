#include "core/YException.h"

// Out of line so that the virtual table has one home.
YException::~YException() = default;
