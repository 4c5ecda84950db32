#include "platform/LastError.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {
thread_local int t_lastError = 0;
} // namespace

int LastError() { return t_lastError; }

void SetLastError(int code) { t_lastError = code; }

void SetLastErrorFromErrno() { t_lastError = errno; }

std::string ErrorText(int code) {
    // Unlike strerror, this gives null for an unknown code instead of a made-up "Unknown error"
    // text, and its strings are constant, so it is safe from any thread.
    const char* text = strerrordesc_np(code);
    return text ? std::string(text) : std::string();
}

} // namespace platform
