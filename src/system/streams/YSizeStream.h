#pragma once

#include "core/streams/YStream.h"

#include <cstdint>
#include <memory>

// A window of at most limit bytes over another stream, starting where that stream stands when
// the window opens: reads and writes stop at the limit. A seekable window remembers where it
// starts in its parent and may move inside itself; any other window can only stay where it is.
class YSizeStream : public YStream {
public:
    YSizeStream() = default;
    ~YSizeStream() override;

    // Opens the window over a parent that the caller keeps alive until Close.
    void Open(YStream& parent, int64_t limit, bool seekable);
    // Opens the window over a parent that the window deletes when it closes.
    void Open(std::unique_ptr<YStream> parent, int64_t limit, bool seekable);
    // Deletes an owned parent, forgets a borrowed one.
    void Close();

    YStream* GetSubstream() override { return m_parent; }
    // Writes what fits before the limit, then throws when not all of it did.
    void Write(const void* data, int64_t count) override;
    int64_t Read(void* buffer, int64_t count) override;
    // A seekable window clamps the target to [0, limit] and moves its parent there. Any other
    // window accepts only a target equal to its position, and does nothing for it.
    void Seek(int64_t offset, YSeekOrigin origin) override;
    // The bytes read or written through the window.
    int64_t GetPosition() override { return m_position; }
    void Flush() override;
    bool IsEnd() override { return m_position >= m_limit; }
    int64_t GetSize() override { return m_limit; }
    bool IsOpen() override { return m_parent != nullptr; }

private:
    void OpenOver(YStream* parent, int64_t limit, bool seekable);

    YStream* m_parent = nullptr;
    std::unique_ptr<YStream> m_ownedParent;
    bool m_seekable = false;
    int64_t m_start = 0;
    int64_t m_position = 0;
    int64_t m_limit = 0;
};
