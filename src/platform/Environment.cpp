/*
 * Looks up an environment variable, testing getenv's pointer for null before looking at its first
 * character.
 */
#include "platform/Environment.h"

#include <cstdlib>

namespace platform {

std::string GetEnvironmentValue(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

} // namespace platform
