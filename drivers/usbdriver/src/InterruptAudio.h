// Audio over interrupt endpoints: per direction one pipe and five request blocks used in strict
// rotation. A block owns its IRP and 256 KiB of contiguous memory (the 128-byte URB, then the data)
// and knows the unit and request sizes of the stream it serves.
#pragma once

#include "ByteRing.h"
#include "MidiRatePattern.h"
#include "QvDriverSM.h"

#include "kernel/Wdm.h"
#include "usb/Usb.h"

class QVDevice;
class UsbPipe;

class AudioInterruptRB
{
public:
    static constexpr uint32_t kUrbBytes = 128;
    static constexpr uint32_t kDataBytes = 0x40000;
    static constexpr uint32_t kBlockBytes = kUrbBytes + kDataBytes;
    // The unit header of the maker's second-generation packets.
    static constexpr int32_t kUnitHeaderBytes = 32;

    explicit AudioInterruptRB (QVDevice* device = nullptr);
    ~AudioInterruptRB() { free(); }
    AudioInterruptRB (const AudioInterruptRB&) = delete;
    AudioInterruptRB& operator= (const AudioInterruptRB&) = delete;

    bool allocate (CCHAR irpStackSize);
    void setChannels (const UsbPipe* pipe, int32_t rate, int32_t channels, int32_t milliseconds, int32_t framesPerBlock);
    void setTransferMilliSecondsLength (const UsbPipe* pipe, int32_t milliseconds);
    void prepare (const UsbPipe* pipe, bool isInterruptIn, int32_t rate, int32_t channels, int32_t milliseconds, int32_t framesPerBlock);
    void initRead (const UsbPipe* pipe);
    bool use (const UsbPipe* pipe, int32_t milliseconds);
    void unuse();
    void cancel();
    void free();

    void setDevice (QVDevice* device) { mpDevice = device; }
    QVDevice* device() const { return mpDevice; }
    PIRP irp() const { return mpIrp; }
    URB* urb() const { return static_cast<URB*> (mpBlock); }
    uint8_t* data() const { return mpData; }
    bool inUse() const { return __atomic_load_n (&mUseCount, __ATOMIC_SEQ_CST) != 0; }
    bool cancelled() const { return __atomic_load_n (&mCancelled, __ATOMIC_SEQ_CST) != 0; }
    uint32_t transferFlags() const { return mTransferFlags; }
    int32_t sampleRate() const { return mSampleRate; }
    int32_t channels() const { return mChannels; }
    int32_t samplesPerMicroframe() const { return mSamplesPerMicroframe; }
    int32_t expectedEndpointBytes() const { return mExpectedEndpointBytes; }
    int32_t milliseconds() const { return mMilliseconds; }
    int32_t samplesPerTransfer() const { return mSamplesPerTransfer; }
    int32_t requestBytes() const { return mRequestBytes; }
    int32_t framesPerBlock() const { return mFramesPerBlock; }
    // Bytes the last transfer carried.
    uint32_t transferred() const;

private:
    void fillUrb (const UsbPipe* pipe, uint32_t flags, uint32_t length, void* buffer);

    QVDevice* mpDevice;
    PIRP mpIrp = nullptr;
    void* mpBlock = nullptr;
    uint8_t* mpData = nullptr;
    uint32_t mTransferFlags = 0;
    uint8_t mCancelled = 0; // set by a stop, cleared by the re-arm on a completion's thread
    int32_t mUseCount = 0;
    int32_t mSampleRate = 0;
    int32_t mChannels = 0;
    int32_t mSamplesPerMicroframe = 0;
    int32_t mExpectedEndpointBytes = 0;
    int32_t mMilliseconds = 0;
    int32_t mSamplesPerTransfer = 0;
    int32_t mRequestBytes = 0;
    int32_t mFramesPerBlock = 0;
    ContiguousMemory mMemory;
};

class InterruptAudio
{
public:
    static constexpr int32_t kBlocks = 5;

    explicit InterruptAudio (QVDevice* device = nullptr);
    ~InterruptAudio() { term(); }
    InterruptAudio (const InterruptAudio&) = delete;
    InterruptAudio& operator= (const InterruptAudio&) = delete;

    void setPipe (UsbPipe* pipe);
    bool allocate (CCHAR irpStackSize);
    void prepare (int32_t rate, int32_t channels, int32_t milliseconds, int32_t framesPerBlock);
    // The block at the rotation index when it accepts the request; null otherwise.
    AudioInterruptRB* next (int32_t milliseconds);
    void cancelAll();
    // Cancels every block and, at PASSIVE_LEVEL, waits until none is in use.
    void stop();
    bool anyInUse() const;
    void onUnconfigure();
    void term();

    UsbPipe* pipe() const { return mpPipe; }
    int32_t transferSize() const { return mTransferSize; }
    int32_t nextIndex() const { return __atomic_load_n (&mNextIndex, __ATOMIC_ACQUIRE); }
    AudioInterruptRB& block (int32_t i) { return mBlocks[i < 0 || i >= kBlocks ? 0 : i]; }

private:
    QVDevice* mpDevice;
    AudioInterruptRB mBlocks[kBlocks];
    int32_t mTransferSize = 512;
    int32_t mNextIndex = 0;
    UsbPipe* mpPipe = nullptr;
};

// The maker's second-generation interrupt units: byte 0 the frame count n, from byte 4 n x 4 side
// bytes, from byte 32 n frames of samples. Output units carry 7 frames, 255 in byte 1 and a
// big-endian frame counter in bytes 2-3.
namespace InterruptUnits
{
constexpr uint32_t kMaxFramesPerUnit = 7;
constexpr uint32_t kMaxOutputUnits = 40;

struct InputTotals
{
    uint32_t frames = 0;   // frames of the units taken
    uint32_t units = 0;    // whole units in the received bytes
    uint32_t badUnits = 0; // units whose count did not fit their room: no frames taken
};

// Walks the whole units of `received` bytes of `unitBytes` each for `channels` channels of 4-byte
// samples: per good unit `take` (unit, frames) is called. A unit's count is checked against its room
// (at most 7 frames, samples inside the unit); a bad unit gives no frames and is counted. The walk
// stops before the frames would pass `maxFrames` (the rest counts as bad).
template <typename Take>
InputTotals walkInput (const uint8_t* data, uint32_t received, uint32_t unitBytes, uint32_t channels, uint32_t maxFrames, Take&& take)
{
    InputTotals t;
    if (!data || unitBytes < 32)
        return t;
    const uint32_t frameBytes = channels * 4;
    for (uint32_t at = 0; at < received && unitBytes <= received - at; at += unitBytes)
    {
        ++t.units;
        const uint8_t* unit = data + at;
        const uint32_t n = unit[0];
        if (n > kMaxFramesPerUnit || (frameBytes && n > (unitBytes - 32) / frameBytes) || t.frames + n > maxFrames)
        {
            ++t.badUnits;
            continue;
        }
        if (n)
            take (unit, n);
        t.frames += n;
    }
    return t;
}

// The number of output units of a request, cut to 40 (logged).
uint32_t outputUnits (int32_t requestBytes, int32_t unitBytes);
// Writes the header of every unit: 7 frames, 255, the running counter (raised by 7 per unit, stored
// big-endian) and side byte 0; returns the counter after the last unit.
uint16_t writeOutputHeaders (uint8_t* data, uint32_t units, uint32_t unitBytes, uint16_t counter);
} // namespace InterruptUnits

// The packet handlers the DMA encoder choice selects for the interrupt output: after each encoded
// piece they place the control channel's MIDI byte (when the pacing pattern gives the piece a slot,
// else 0xFD) and 0xFD after it. They return the last offset written (0: nothing written).
namespace InterruptOutHandlers
{
using Handler = uint32_t (*) (uint8_t* piece, ByteRing& midiOut, MidiRatePattern& pacing);
uint32_t writeControlTailSingle (uint8_t* piece, ByteRing& midiOut, MidiRatePattern& pacing);
uint32_t writeControlTailDouble (uint8_t* piece, ByteRing& midiOut, MidiRatePattern& pacing);
uint32_t writeNoControlTail (uint8_t* piece, ByteRing& midiOut, MidiRatePattern& pacing);
} // namespace InterruptOutHandlers
