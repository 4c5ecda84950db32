#pragma once

#include <string>

namespace platform {

// The value of an environment variable, or the fallback when it is unset or empty.
std::string GetEnvironmentValue(const char* name, const std::string& fallback);

} // namespace platform
