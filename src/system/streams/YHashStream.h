#pragma once

#include "core/streams/YStream.h"

#include <cstdint>
#include <memory>

// The base of the digest streams: everything written to one is digested. A digest stream cannot
// be read, sought backwards, sized or truncated.
//
// A digest that works on fixed blocks may leave the buffering to this base: it sets its block
// size and receives each full block in ProcessBlock.
class YHashStream : public YStream {
public:
    YHashStream();
    ~YHashStream() override;

    // Buffers the bytes and passes each full block to ProcessBlock. Throws when no block size
    // was set.
    void Write(const void* data, int64_t count) override;

    // Starts a new digest: forgets the buffered bytes.
    virtual void Reset();
    // Ends the digest; once, after the last Write. The base zero-fills and processes a partly
    // filled block.
    virtual void Finish();
    // Writes the digest bytes into the target.
    virtual void WriteDigest(YStream& target) = 0;
    virtual int32_t GetDigestSize() const = 0;

    // Digests everything the source gives from its position on (a file, a download kept on disk)
    // and returns the number of bytes. The source is read in pieces that stay in the processor's
    // cache between the read and the digest, which is what reading a file costs least in.
    int64_t WriteFromStream(YStream& source);

protected:
    // Turns the block buffering on with blocks of the given size.
    void SetBlockSize(int64_t size);
    // Digests one full block of the block size.
    virtual void ProcessBlock(const uint8_t* block);

private:
    int64_t m_blockSize = 0;
    int64_t m_buffered = 0;
    std::unique_ptr<uint8_t[]> m_block;
};
