// The ASIO driver interface as the driver and its hosts use it. ASIO's 32-bit "long" is int32_t
// here, whatever the width of the compiler's long.
#pragma once

#include "com/Com.h"

#include <cstddef>
#include <cstdint>

using ASIOError = int32_t;
using ASIOBool = int32_t;
using ASIOSampleRate = double;
using ASIOSampleType = int32_t;

constexpr ASIOBool ASIOFalse = 0;
constexpr ASIOBool ASIOTrue = 1;

// Failures are negative, and there are two success values. A check against ASE_OK alone would take
// ASE_SUCCESS, which is not zero, for a failure.
enum : ASIOError
{
    ASE_OK = 0,
    ASE_SUCCESS = 0x3F4847A0,
    ASE_NotPresent = -1000,
    ASE_HWMalfunction = -999,
    ASE_InvalidParameter = -998,
    ASE_InvalidMode = -997,
    ASE_SPNotAdvancing = -996,
    ASE_NoClock = -995,
    ASE_NoMemory = -994
};

// Both formats take four bytes per sample, so a buffer's byte size is the same for either, but the
// bits must not be mixed up.
enum : ASIOSampleType
{
    ASIOSTInt32LSB = 18,
    ASIOSTFloat32LSB = 19
};

// asioMessage selectors.
enum : int32_t
{
    kAsioResetRequest = 3,
    kAsioLatenciesChanged = 6,
    kAsioSupportsTimeInfo = 7
};

// future selectors.
enum : int32_t
{
    // These numbers are separate from the asioMessage ones: 3 is an input monitor request here but
    // a reset request there.
    kAsioEnableTimeCodeRead = 1,
    kAsioDisableTimeCodeRead = 2,
    kAsioSetInputMonitor = 3,
    kAsioCanInputMonitor = 9,
    kAsioCanTimeInfo = 10,
    kAsioCanTimeCode = 11
};

#pragma pack(push, 4)

// A 64-bit count in two halves, high half first: 5,000,000,000 is hi 1 and lo 705,032,704. Copying
// a native 64-bit integer over it would swap the halves on a little-endian machine.
struct ASIOSamples
{
    uint32_t hi;
    uint32_t lo;
};

struct ASIOTimeStamp
{
    uint32_t hi;
    uint32_t lo;
};

// Single bits to be combined in AsioTimeInfo::flags; 7 marks system time, position and rate as
// valid together.
enum : uint32_t
{
    kSystemTimeValid = 1,
    kSamplePositionValid = 2,
    kSampleRateValid = 4,
    kSpeedValid = 8,
    kSampleRateChanged = 16
};

struct AsioTimeInfo
{
    double speed;
    ASIOTimeStamp systemTime;
    ASIOSamples samplePosition;
    ASIOSampleRate sampleRate;
    uint32_t flags;
    // Fills the structure up to 48 bytes, which puts the time code at offset 16 + 48 = 64.
    char reserved[12];
};

struct ASIOTimeCode
{
    double speed;
    ASIOSamples timeCodeSamples;
    uint32_t flags;
    char future[64];
};

// The parts add up to 16 + 48 + 84 = 148 bytes. Without the 4-byte packing, 8-byte alignment of
// the doubles would round this up to 152.
struct ASIOTime
{
    int32_t reserved[4];
    AsioTimeInfo timeInfo;
    ASIOTimeCode timeCode;
};

#pragma pack(pop)

// Of these checks, the size is the one that notices lost packing, since the offsets below stay the
// same without it.
static_assert (sizeof (ASIOTime) == 148, "ASIOTime is 148 bytes");
static_assert (offsetof (ASIOTime, timeInfo) + offsetof (AsioTimeInfo, speed) == 16);
static_assert (offsetof (ASIOTime, timeInfo) + offsetof (AsioTimeInfo, systemTime) == 24);
static_assert (offsetof (ASIOTime, timeInfo) + offsetof (AsioTimeInfo, samplePosition) == 32);
static_assert (offsetof (ASIOTime, timeInfo) + offsetof (AsioTimeInfo, sampleRate) == 40);
static_assert (offsetof (ASIOTime, timeInfo) + offsetof (AsioTimeInfo, flags) == 48);
static_assert (offsetof (ASIOTime, timeCode) + offsetof (ASIOTimeCode, speed) == 64);
static_assert (offsetof (ASIOTime, timeCode) + offsetof (ASIOTimeCode, timeCodeSamples) == 72);
static_assert (offsetof (ASIOTime, timeCode) + offsetof (ASIOTimeCode, flags) == 80);

struct ASIOCallbacks
{
    // The index, 0 or 1, selects the half in ASIOBufferInfo::buffers that the host may work on
    // during this call.
    void (*bufferSwitch) (int32_t doubleBufferIndex, ASIOBool directProcess);
    void (*sampleRateDidChange) (ASIOSampleRate rate);
    int32_t (*asioMessage) (int32_t selector, int32_t value, void* message, double* opt);
    ASIOTime* (*bufferSwitchTimeInfo) (ASIOTime* params, int32_t doubleBufferIndex, ASIOBool directProcess);
};

struct ASIOClockSource
{
    int32_t index;
    int32_t associatedChannel;
    int32_t associatedGroup;
    ASIOBool isCurrentSource;
    // The 32 bytes include the terminator, leaving 31 characters for the name.
    char name[32];
};

struct ASIOChannelInfo
{
    int32_t channel;
    ASIOBool isInput;
    ASIOBool isActive;
    int32_t channelGroup;
    ASIOSampleType type;
    char name[32];
};

// Inputs and outputs are numbered separately, so a channel is identified by isInput and channelNum
// together.
struct ASIOBufferInfo
{
    ASIOBool isInput;
    int32_t channelNum;
    void* buffers[2];
};

struct ASIOInputMonitor
{
    int32_t input;
    int32_t output;
    int32_t gain;
    ASIOBool state;
    int32_t pan;
};

// The driver interface; the host asks for it with the driver's CLSID as the interface id.
struct IASIO : public IUnknown
{
    // The declaration order fixes the vtable slots that hosts call by position, after those of
    // IUnknown. Inserting, removing or reordering a method breaks hosts that are already built.
    virtual ASIOBool init (void* sysHandle) = 0;
    virtual void getDriverName (char* name) = 0;
    virtual int32_t getDriverVersion() = 0;
    virtual void getErrorMessage (char* string) = 0;
    virtual ASIOError start() = 0;
    virtual ASIOError stop() = 0;
    virtual ASIOError getChannels (int32_t* numInputChannels, int32_t* numOutputChannels) = 0;
    virtual ASIOError getLatencies (int32_t* inputLatency, int32_t* outputLatency) = 0;
    virtual ASIOError getBufferSize (int32_t* minSize, int32_t* maxSize, int32_t* preferredSize, int32_t* granularity) = 0;
    virtual ASIOError canSampleRate (ASIOSampleRate sampleRate) = 0;
    virtual ASIOError getSampleRate (ASIOSampleRate* sampleRate) = 0;
    virtual ASIOError setSampleRate (ASIOSampleRate sampleRate) = 0;
    // numSources works both ways: the host passes the room in its array and gets back the number
    // of entries filled in.
    virtual ASIOError getClockSources (ASIOClockSource* clocks, int32_t* numSources) = 0;
    virtual ASIOError setClockSource (int32_t reference) = 0;
    virtual ASIOError getSamplePosition (ASIOSamples* sPos, ASIOTimeStamp* tStamp) = 0;
    virtual ASIOError getChannelInfo (ASIOChannelInfo* info) = 0;
    virtual ASIOError createBuffers (ASIOBufferInfo* bufferInfos, int32_t numChannels, int32_t bufferSize, ASIOCallbacks* callbacks) = 0;
    virtual ASIOError disposeBuffers() = 0;
    virtual ASIOError controlPanel() = 0;
    // The selector decides what opt points to, and the compiler cannot check that the two match.
    virtual ASIOError future (int32_t selector, void* opt) = 0;
    virtual ASIOError outputReady() = 0;
};
