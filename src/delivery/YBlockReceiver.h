#pragma once

#include "delivery/YSecurityInfo.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

class YStream;

// Receives the blocks of one transfer and checks each against the security info on a thread of
// its own, a few blocks ahead of the worker, which keeps them: the network, a block's MD5 and the
// writing of the block before run side by side. Nothing is read past a block that failed its
// check or came short, and the worker sees every block, and every failure of the connection, at
// the position it came at.
class YBlockReceiver {
public:
    struct Block {
        const uint8_t* data = nullptr;
        int64_t size = 0;      // 0 or less: the server sent nothing more
        bool verified = false; // the block's digest matched
    };

    // Reads from position (a multiple of the block size) to the end of the file the info describes.
    YBlockReceiver(YStream& connection, const YSecurityInfo& info, int64_t position);
    YBlockReceiver(const YBlockReceiver&) = delete;
    YBlockReceiver& operator=(const YBlockReceiver&) = delete;
    // Lets a read in progress end (the connection is never cut here), then ends the thread.
    ~YBlockReceiver();

    // The next block, in order, once it has arrived and been checked; the block returned by the
    // call before goes back to the receiver. Throws what the connection threw, at its position.
    Block Next();

private:
    static constexpr int32_t kSlots = 3;
    struct Slot {
        std::unique_ptr<uint8_t[]> data;
        Block block;
    };
    void Run(int64_t position);

    YStream& m_connection;
    const YSecurityInfo& m_info;
    std::mutex m_lock;
    std::condition_variable m_changed;
    Slot m_slots[kSlots];
    int32_t m_filled = 0;   // blocks received and not yet handed out
    int32_t m_first = 0;    // the slot of the next block to hand out
    bool m_holding = false; // the worker holds the slot before m_first
    bool m_ended = false;   // nothing more will arrive
    bool m_stop = false;
    std::exception_ptr m_failure; // thrown by the connection after the filled blocks
    std::thread m_thread;
};
