// USB-MIDI 1.0 event packets: the output encoder (bytes of render events to packets), the capture
// reader (packets to events) and the byte parser (single bytes to messages). Pure code: it reaches
// the outside only through the encoder's requests and the capture target.
#pragma once

#include <cstdint>

class USBMidiAdapter;
class DMusStream;

struct ZqMidiMsgData;
using ZqMidiSendRequest = bool (*) (ZqMidiMsgData* msg);
using ZqMidiFreeRequest = uint32_t (*) (ZqMidiMsgData* msg);

// The header both requests are handed: who sends, and the one packet.
struct ZqMidiMsgHeader
{
    USBMidiAdapter* adapter;
    DMusStream* stream;
    uint8_t packet[4];
    uint32_t length;
};

// Encoder state, one per render stream.
struct ZqMidiMsgData
{
    uint8_t data[4];
    uint8_t cable;       // port index << 4
    uint32_t sysExState; // 0 none, 1 started (no packet sent yet), 2 continuing
    uint8_t runningStatus;
    uint8_t systemStatus; // 0xF1, 0xF2 or 0xF3 waiting for data, else 0
    uint32_t channelDataCount;
    uint32_t channelDataLength;
    uint32_t systemDataCount;
    uint32_t systemDataLength;
    ZqMidiSendRequest send;
    ZqMidiFreeRequest getFree;
    ZqMidiMsgHeader header;
};

constexpr uint32_t kSysExNone = 0;
constexpr uint32_t kSysExStarted = 1;
constexpr uint32_t kSysExContinuing = 2;

// Free space reported when there is nobody to ask.
constexpr uint32_t kMidiDefaultFree = 1024;

void setupMidiMsgData (ZqMidiMsgData* msg, uint32_t portIndex, USBMidiAdapter* adapter, DMusStream* stream, ZqMidiSendRequest send,
                       ZqMidiFreeRequest getFree);

// Encodes `count` bytes; returns how many were consumed. A failed send stops at the byte whose packet
// failed and leaves the state as it was before that byte, so the caller can hand it in again.
uint32_t onMidiMsg (ZqMidiMsgData* msg, const uint8_t* bytes, uint32_t count);
// Ends a SysEx in progress; a failed send changes nothing.
bool flushSysEx (ZqMidiMsgData* msg);
bool sendPacket (ZqMidiMsgData* msg, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
uint32_t midiFreeSpace (ZqMidiMsgData* msg);

// Byte parser state, one per capture stream; the SysEx flag is shared with the capture reader.
struct MidiParserState
{
    uint8_t sysExFlag;
    uint32_t sysExCount;
    uint8_t sysExBuffer[4];
    uint32_t msgCount;
    uint8_t msgBuffer[3];
    uint8_t runningStatus;
    uint32_t msgLength;
    uint16_t channel;
};

void resetMidiParser (MidiParserState* state);

// What the capture side reads from and sends events to (the capture stream).
class MidiCaptureTarget
{
public:
    virtual MidiParserState& parserState() = 0;
    // Reads up to `wanted` bytes of received packets; answers the count read.
    virtual uint32_t readInput (uint8_t* destination, uint32_t wanted) = 0;
    // One event of up to three bytes; false when no event could be had or the sink refused it.
    virtual bool sendEvent (uint32_t count, uint16_t channelGroup, uint8_t b0, uint8_t b1, uint8_t b2) = 0;

protected:
    ~MidiCaptureTarget() = default;
};

// Turns every whole packet waiting in the target's input into events; stops at the first failure.
void readCapturePackets (MidiCaptureTarget* target);
bool parseMidiByte (MidiCaptureTarget* target, uint8_t byte);
