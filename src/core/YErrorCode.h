#pragma once

#include <cstdint>

// What kind of failure a YException reports. The numbers are carried by the exception and seen by
// callers that branch on them, so each keeps its value.
enum class YErrorCode : int32_t {
    General = 0,
    ServiceNotProvided = 1,
    InvalidSeekOrigin = 2,
    ReadWrite = 256, // reading, writing, decoding
    Open = 257,      // opening, initialising
    StreamNotInitialised = 258,
    Network = 512,
    HTTP = 513,
    Drawing = 768, // drawing objects
};
