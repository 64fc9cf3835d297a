// Device-control codes and records of the device-host test driver, shared by the driver and its tests.
#pragma once

#include <cstdint>

namespace testdriver
{

constexpr uint32_t code (uint32_t n) { return 0x220000u + 4u * n; }
constexpr uint32_t kEcho = code (100);        // out[i] = ~in[i]; answers min(in, out) bytes; input required
constexpr uint32_t kStats = code (101);       // -> Stats
constexpr uint32_t kMapMemory = code (102);   // -> MapAnswer: the driver's 1 MiB block mapped for the caller
constexpr uint32_t kSetEvent = code (103);    // in: u64 event handle; set on every audio completion
constexpr uint32_t kSignal = code (104);      // sets the registered event now
constexpr uint32_t kPnpLog = code (105);      // -> text of the PnP and power requests seen
constexpr uint32_t kBoostThread = code (106); // in: u64 thread handle; -> i32 old priority; sets 31
constexpr uint32_t kLockLent = code (107);    // in: LockRequest; the caller's memory stays locked until kUnlockLent
constexpr uint32_t kReadLocked = code (108);  // -> up to the output length of the locked memory, through its system address
constexpr uint32_t kUnlockLent = code (109);  // unlocks what kLockLent locked

constexpr uint32_t kMemorySize = 1u << 20;
constexpr uint32_t kMemoryMagic = 0xC0FFEE00u;

// The interface class the driver publishes.
constexpr uint32_t kGuidData1 = 0xF6960B6C;
constexpr uint16_t kGuidData2 = 0x24CC, kGuidData3 = 0x4323;
constexpr uint8_t kGuidData4[8] = { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 };

#pragma pack(push, 1)
struct Stats
{
    uint64_t packets;      // audio packets (gen 1) or units (gen 2) received
    uint64_t frames;       // audio frames decoded
    uint32_t sampleErrors; // frames whose channel-0 sample broke the running count
    uint32_t highSpeed;
    uint32_t productId;
    uint32_t streaming;
    uint32_t configurationValue;
    uint32_t completions;
    uint8_t name[32]; // the instrument's name from its vendor request
};
struct MapAnswer
{
    uint64_t address;
    uint32_t size;
};
struct LockRequest
{
    uint64_t address; // in the caller's process
    uint32_t size;
};
#pragma pack(pop)

} // namespace testdriver
