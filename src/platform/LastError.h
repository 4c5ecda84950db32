#pragma once

#include <string>

namespace platform {

// The calling thread's last error: the errno value that the last failing platform function saw.
// Successful calls leave it alone, as callers read it only after a failure.
int LastError();
void SetLastError(int code);

// Records errno as the last error; for platform code that has just seen a call fail.
void SetLastErrorFromErrno();

// The system's description of an error code, or an empty text when the system has none.
std::string ErrorText(int code);

} // namespace platform
