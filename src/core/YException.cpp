#include "core/YException.h"

// Out of line so that the virtual table has one home.
YException::~YException() = default;

void ThrowIndexOutOfRange() { throw YException("Index out of range.", YErrorCode::General); }

void ThrowInvalidSeekOrigin() { throw YException("Invalid seek origin.", YErrorCode::InvalidSeekOrigin); }
