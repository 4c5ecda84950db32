/*
 * Holds the network client's process-wide settings behind static accessors that may be called from
 * several threads. The time-out is a lone atomic, while the two texts share one mutex. Each text
 * accessor holds that lock for its whole read or write, so no caller meets a half-changed string.
 */
#include "net/YNetworkSettings.h"

#include <atomic>
#include <mutex>

namespace {

// Relaxed order is enough, since no other data is published through this value.
std::atomic<int32_t> g_timeoutMs{YNetworkSettings::kDefaultTimeoutMs};

struct TextSettings {
    std::mutex lock;
    YString trustStore;
    YString serverAddress = YString("www.tovarine.com");
};

TextSettings& GetTextSettings() {
    // Built on first use, so the accessors already work during static initialization.
    static TextSettings settings;
    return settings;
}

} // namespace

int32_t YNetworkSettings::GetTimeoutMs() { return g_timeoutMs.load(std::memory_order_relaxed); }

void YNetworkSettings::SetTimeoutMs(int32_t milliseconds) { g_timeoutMs.store(milliseconds, std::memory_order_relaxed); }

YString YNetworkSettings::GetTrustStore() {
    TextSettings& settings = GetTextSettings();
    std::lock_guard<std::mutex> guard(settings.lock);
    return settings.trustStore;
}

void YNetworkSettings::SetTrustStore(const YString& path) {
    TextSettings& settings = GetTextSettings();
    std::lock_guard<std::mutex> guard(settings.lock);
    settings.trustStore = path;
}

YString YNetworkSettings::GetDefaultServerAddress() {
    TextSettings& settings = GetTextSettings();
    std::lock_guard<std::mutex> guard(settings.lock);
    return settings.serverAddress;
}

void YNetworkSettings::SetDefaultServerAddress(const YString& host) {
    TextSettings& settings = GetTextSettings();
    std::lock_guard<std::mutex> guard(settings.lock);
    settings.serverAddress = host;
}
