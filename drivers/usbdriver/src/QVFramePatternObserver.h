// The frames-per-packet pattern of an isochronous stream: computed for a stream format, checked and
// repaired against every input packet (or explicit feedback value), and handed out per output packet,
// so that the output follows the device's own clock.
#pragma once

#include "usbdriver/UsbDeviceId.h"

#include <cstdint>

// Bytes each packet of an isochronous block owns in its data buffer.
constexpr uint32_t kIsocPacketSlot = 1024;

// One packet of a completed input block: its place in the block's data, the bytes received (the
// checks may change them) and the packet's status.
struct IsocPacketView
{
    uint32_t offset;
    uint32_t length;
    int32_t status;
};
struct IsocInputBlock
{
    uint8_t* data;
    uint32_t packets;
    IsocPacketView* packet;
};

// Told when the input follows the pattern again.
class FramePatternListener
{
public:
    virtual void onFramepatternLocked() = 0;

protected:
    ~FramePatternListener() = default;
};

struct QVFramePatternObserver
{
    static constexpr uint32_t kMaxPattern = 320;
    // The header of a link device's input packet: its frame count in byte 0.
    static constexpr uint32_t kLinkHeaderBytes = 6;

    uint32_t mOutputFrameBytes = 0;
    FramePatternListener* mpDevice = nullptr;
    uint32_t mOutputPosition = 0;
    uint32_t mInputPosition = 0;
    uint32_t mMark = 0;
    uint8_t mLocked = 0;
    uint8_t mHighSpeed = 0;
    uint32_t mBase = 0;
    uint32_t mMinimum = 0, mMaximum = 0;
    uint32_t mFramesPerMs = 0;
    uint32_t mTolerance = 0;
    uint32_t mInputFrameBytes = 1;
    int32_t mFeedbackFixPosition = -1;
    uint32_t mPatternLength = 0;
    uint32_t mWorking[kMaxPattern] = {};
    uint32_t mReference[kMaxPattern] = {};
    uint32_t mMicro[5][8] = {};

    QVFramePatternObserver();

    void isocReadCompleteZandorix1 (IsocInputBlock& block, int32_t& errorCounter);
    int32_t isocReadCompleteRegular (IsocInputBlock& block, int32_t errors);
    // Explicit feedback: `entries` of 4 bytes each; true when the pattern became locked in this call.
    bool onFeedback (uint8_t* entries, uint32_t count);
    bool onFeedbackHighSpeed (const uint8_t* entries, uint32_t count);
    uint32_t nextOutputBytes();
    uint32_t nextOutputFrames();

private:
    // base - tolerance .. base + tolerance
    bool inRange (uint32_t count) const;
    void advanceInput (uint32_t by);
    bool lockTest (const char* line);
    // The expected count of a repaired packet, its bytes zeroed from `have` on within its slot.
    uint32_t repair (IsocInputBlock& block, IsocPacketView& p, uint32_t headerBytes, uint32_t have);
};

void distributeFrames (uint32_t count, uint32_t* values, uint32_t base, int32_t total);
void InitFramePattern (QVFramePatternObserver& observer, uint32_t rate, uint32_t inBytesPerSample, uint32_t inChannels,
                       uint32_t outBytesPerSample, uint32_t outChannels, bool highSpeed, const UsbDeviceId* deviceId);
