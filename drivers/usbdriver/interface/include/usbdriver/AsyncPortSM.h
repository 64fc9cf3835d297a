// The asynchronous vendor port's shared area: an out ring and an in ring of 128 blocks of up to 8192
// bytes, the client's completion event and the closed flag. The client allocates it; the driver locks
// it while the port is open. Little-endian with fixed offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)

// Block states: the client hands a block over in state 1; the driver moves it to 2 and then 3, 4 or 5.
enum AsyncBlockState : int32_t
{
    kAsyncBlockFree = 0,
    kAsyncBlockReady = 1,
    kAsyncBlockTransmitting = 2,
    kAsyncBlockDone = 3,
    kAsyncBlockCancelled = 4,
    kAsyncBlockFailed = 5,
};

struct AsyncBlock
{
    static constexpr uint32_t kDataBytes = 8192;
    uint8_t data[kDataBytes];
    uint32_t length; // out: bytes to send; in: the most accepted, replaced by the bytes received
    int32_t state;
    uint64_t cookie;      // the client's tag; the driver never touches it
    uint64_t destination; // in blocks: where the client copies the data; the driver never touches it
};

// Index words of the out ring: the client fills at nextFill, the driver sends at nextProcess, the
// client collects at nextComplete; inFlight counts blocks handed over and not yet taken.
struct AsyncOutTail
{
    uint32_t nextFill;
    uint32_t nextProcess;
    uint32_t nextComplete;
    uint32_t reserved;
    uint32_t inFlight;
};

// Index words of the in ring: the driver fills at nextProcess, the client arms at nextFill and
// collects at nextComplete.
struct AsyncInTail
{
    uint32_t nextProcess;
    uint32_t nextFill;
    uint32_t reserved;
    uint32_t nextComplete;
    uint32_t inFlight;
};

struct AsyncPort_SM
{
    static constexpr uint32_t kBlocks = 128;
    static constexpr uint32_t kBytes = 2103348;

    AsyncBlock out[kBlocks];
    AsyncOutTail outTail;
    AsyncBlock in[kBlocks];
    AsyncInTail inTail;
    uint64_t completionEvent; // the client's event handle
    // 0 open; 1 closed; 2 closed because the stream was reconfigured while it ran.
    union
    {
        uint32_t portState;
        int32_t mNotify;
    };

    bool isNotify() const { return __atomic_load_n (&mNotify, __ATOMIC_ACQUIRE) != 0; }
    // Ring indexes advance by one and wrap from 127 to 0.
    static uint32_t advanceIndex (uint32_t index) { return index >= kBlocks - 1 ? 0 : index + 1; }
};

// The record of the open request: the area's size and the client's address of it in, the status out.
struct AsyncPortConnectData
{
    uint64_t size;
    uint64_t address;
    int32_t status;
};

#pragma pack(pop)

static_assert (sizeof (AsyncBlock) == 8216);
static_assert (offsetof (AsyncBlock, length) == 8192 && offsetof (AsyncBlock, state) == 8196);
static_assert (offsetof (AsyncBlock, cookie) == 8200 && offsetof (AsyncBlock, destination) == 8208);
static_assert (sizeof (AsyncOutTail) == 20 && sizeof (AsyncInTail) == 20);
static_assert (sizeof (AsyncPort_SM) == AsyncPort_SM::kBytes);
static_assert (offsetof (AsyncPort_SM, outTail) == 1051648);
static_assert (offsetof (AsyncPort_SM, outTail) + offsetof (AsyncOutTail, inFlight) == 1051664);
static_assert (offsetof (AsyncPort_SM, in) == 1051668);
static_assert (offsetof (AsyncPort_SM, inTail) == 2103316);
static_assert (offsetof (AsyncPort_SM, completionEvent) == 2103336);
static_assert (offsetof (AsyncPort_SM, portState) == 2103344);
static_assert (sizeof (AsyncPortConnectData) == 20);
