#pragma once

// Environment variables set for a scope (a test or a fixture) and given back their earlier values,
// or unset again, when it ends: a test that points the host folders at a folder of its own leaves
// no trace for the tests after it in the same process.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kwtest {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const std::string& name, const std::string& value) {
        const char* before = std::getenv(name.c_str());
        m_saved.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace kwtest
