// The controller messages of the DSP mixer interfaces (MixerIfA, B, D, E) on the control channel's IN
// pipe: 4-byte control-change event packets that carry the status word, the switch byte, extended
// level bytes and the foot switch. Foot-switch events become MIDI messages that reach the MIDI driver
// as if the device had sent them on its port 0; nothing else these devices send reaches it.
//
// The channel's in-completion hands every whole packet to mixerIfAParseMidi at DISPATCH_LEVEL.
#pragma once

#include <cstdint>

class AjMixerIf
{
public:
    // What the packets change on the device object.
    struct Device
    {
        virtual ~Device() = default;
        virtual void setMixerIfStatusWord (uint16_t word) = 0;
        virtual bool onSwitchesChanged (uint8_t switches, bool fromDevice) = 0;
        // The extended level double buffer: two 64-byte blocks and the index of the one being written.
        virtual uint8_t* extendedLevelBlock (uint32_t index) = 0;
        virtual uint32_t& extendedLevelIndex() = 0;
    };
    // The MIDI driver's entry for a 5-byte M4_C1 packet; null while no MIDI driver is bound.
    struct MidiSink
    {
        virtual ~MidiSink() = default;
        virtual void midiInM4C1 (const uint8_t (&packet)[5]) = 0;
    };

    static constexpr uint8_t kPacketCable0ControlChange = 0x0B;
    static constexpr uint8_t kControlChangeChannel1 = 0xB0;
    static constexpr uint8_t kNoteOnChannel1 = 0x90;
    static constexpr uint8_t kNoData = 0xFD;

    explicit AjMixerIf (Device& device) : mDevice (device) {}

    void setMidiSink (MidiSink* sink) { mMidiSink = sink; }
    // 0 notes, 1 controllers; function 0 or 1 picks one of two message sets (read and stored by the channel).
    void setFootSwitchMode (int32_t mode) { mFootSwitchMode = mode; }
    void setFootSwitchFunction (int32_t function) { mFootSwitchFunction = function; }
    int32_t footSwitchMode() const { return mFootSwitchMode; }
    int32_t footSwitchFunction() const { return mFootSwitchFunction; }
    void setLineState (uint8_t state) { mLineState = state; }
    int32_t holdCountdown() const { return mHoldCountdown; }
    int16_t statusAccu() const { return mStatusAccu; }
    uint8_t lastController() const { return mLastController; }

    // One 4-byte event packet.
    void mixerIfAParseMidi (const uint8_t (&packet)[4]);
    // Every whole 4-byte packet of an IN transfer, in order; a trailing part of a packet is dropped.
    void parseTransfer (const uint8_t* data, uint32_t length);
    // {status, data1, data2, 0xFD, line state} to the MIDI driver.
    void injectMidi (uint8_t status, uint8_t data1, uint8_t data2);

private:
    void footSwitch (uint8_t controller, uint8_t value);
    void note (uint8_t note, bool on);
    void controller47 (uint8_t value);

    Device& mDevice;
    MidiSink* mMidiSink = nullptr;
    int16_t mStatusAccu = 0;
    uint8_t mLastController = 0;
    int32_t mFootSwitchMode = 0;
    int32_t mFootSwitchFunction = 0;
    int32_t mHoldCountdown = -1;
    uint8_t mLineState = 0;
};
