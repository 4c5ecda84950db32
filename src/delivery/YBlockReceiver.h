#pragma once

#include "delivery/YSecurityInfo.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

class YStream;

// Receives the blocks of one transfer on a thread of its own and checks them against the security
// info on two more, some blocks ahead of the worker, which keeps them: the network, the digests and
// the writing of the block before run side by side, and a checker takes every block that has
// arrived (up to eight) at once, since the digests of several blocks are computed side by side. The worker sees every block, and a
// failure of the connection, in order and at the position it came at; nothing is read past a block
// that came short.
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
    // Lets a read in progress end (the connection is never cut here), then ends the threads.
    ~YBlockReceiver();

    // The next block, in order, once it has arrived and been checked; the block returned by the
    // call before goes back to the receiver. Throws what the connection threw, at its position.
    Block Next();

private:
    static constexpr int32_t kBatch = 8;
    static constexpr int32_t kCheckers = 2;
    static constexpr int32_t kSlots = kCheckers * kBatch + 4;
    enum class SlotState : uint8_t { kFree, kArrived, kChecking, kChecked };
    struct Slot {
        std::unique_ptr<uint8_t[]> data;
        Block block;
        int64_t index = 0; // the block's number in the file
        SlotState state = SlotState::kFree;
    };
    void Receive(int64_t position);
    void Check();

    YStream& m_connection;
    const YSecurityInfo& m_info;
    std::mutex m_lock;
    std::condition_variable m_changed;
    Slot m_slots[kSlots];
    int64_t m_received = 0; // blocks put into slots, in order
    int64_t m_handed = 0;   // blocks handed to the worker
    bool m_holding = false; // the worker holds the slot of block m_handed - 1
    bool m_ended = false;   // nothing more will arrive
    bool m_stop = false;
    std::exception_ptr m_failure; // thrown by the connection after the received blocks
    std::thread m_receiver;
    std::thread m_checkers[kCheckers];
};
