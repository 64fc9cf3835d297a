// The device controls of an open MIDI pin, as a user-mode client sends them: state, writing and
// reading events, and the event a capture pin sets when data waits. Plain C++: clients include it
// without any kernel header. Every value is little-endian.
#pragma once

#include <cstdint>

namespace tlks
{

constexpr uint32_t kFileDeviceKs = 0x2F;
constexpr uint32_t ksControlCode (uint32_t function) { return (kFileDeviceKs << 16) | (function << 2); } // buffered, any access

// Output: u32 state (0 stop, 1 acquire, 2 pause, 3 run).
constexpr uint32_t IOCTL_TLKS_GET_STATE = ksControlCode (0x800);
// Input: u32 state. Another value is refused.
constexpr uint32_t IOCTL_TLKS_SET_STATE = ksControlCode (0x801);
// Input: u64 event handle of the caller (0: none). Set whenever captured events wait.
constexpr uint32_t IOCTL_TLKS_ENABLE_EVENT = ksControlCode (0x802);
// Input (render pins): records, each a MidiRecordHeader and `count` bytes, back to back.
constexpr uint32_t IOCTL_TLKS_WRITE_STREAM = ksControlCode (0x804);
// Output (capture pins): a ReadHeader, then as many whole records as fit.
constexpr uint32_t IOCTL_TLKS_READ_STREAM = ksControlCode (0x805);
// Output (render pins): u32 bytes written but not yet sent on to the instrument.
constexpr uint32_t IOCTL_TLKS_GET_QUEUED = ksControlCode (0x806);
// Render pins. Input: u32 time-out in ms (at most kMaxDrainMs). Waits until the queued bytes have
// been sent on or the time is up. Output: u32 bytes still queued (0 when drained).
constexpr uint32_t IOCTL_TLKS_DRAIN = ksControlCode (0x807);

constexpr uint32_t kMaxWriteBytes = 64 * 1024;
constexpr uint32_t kMaxQueuedEvents = 4096;
// The render bytes one pin may have queued; a write that would pass it fails whole with
// STATUS_DEVICE_BUSY (0x80000011) and queues nothing.
constexpr uint32_t kMaxQueuedRenderBytes = 16 * 1024;
constexpr uint32_t kMaxDrainMs = 60 * 1000;
// A captured event longer than this is queued as several records of at most this length.
constexpr uint32_t kMaxRecordBytes = 8;

struct MidiRecordHeader
{
    uint64_t time; // 100 ns units of the port's clock
    uint32_t group;
    uint32_t count;
};
static_assert (sizeof (MidiRecordHeader) == 16);

struct ReadHeader
{
    uint32_t records;
    uint32_t dropped; // events lost to a full queue since the last read
};
static_assert (sizeof (ReadHeader) == 8);

// "pin<n>" file names of a port: the render pins and the capture pin.
constexpr uint32_t kMidiRenderPin = 0;
constexpr uint32_t kDirectMusicRenderPin = 1;
constexpr uint32_t kMidiCapturePin = 4;

} // namespace tlks
