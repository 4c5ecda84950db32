#pragma once

#include "installer/Forward.h"
#include "system/threads/YThread.h"

#include <cstdint>

// The worker: all long work of the application (downloads, installations, removals, the offline
// data) runs here, one job step at a time, with the owner's job interval between steps.
class YDownloadThread final : public YThread {
public:
    YDownloadThread() = default;
    ~YDownloadThread() override;

    void SetOwner(YKestrawinEngine* owner) { m_owner = owner; }
    YKestrawinEngine* GetOwner() const { return m_owner; }

protected:
    // Sleeps for the job interval, then runs one job step, until a stop is requested.
    int32_t Run() override;

private:
    YKestrawinEngine* m_owner = nullptr;
};
