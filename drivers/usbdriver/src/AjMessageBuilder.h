// Turns register settings of the device's serial control port into the control byte stream, one byte
// per control packet: bit 7 clock, bit 6 data, bit 5 select (1 = idle), bits 4..0 the port lines.
// A register write is a 35-byte frame; a change of the port lines alone is one line-state byte.
#pragma once

#include "AjMessageBuffer.h"

#include <cstdint>

class AjMessageBuilder
{
public:
    static constexpr uint32_t kFrameBytes = 35;

    AjMessageBuilder();
    virtual ~AjMessageBuilder();

    // side 0 = left, 1 = right; any other side fails. Unchanged values without force do nothing (true).
    bool setOutMute (int32_t side, bool mute, bool force);
    bool setInMute (int32_t side, bool mute, bool force);
    bool setOutVolume (int32_t side, uint32_t volume, bool force);
    bool setInVolume (int32_t side, uint32_t volume, bool force);
    bool setPort (uint8_t bits, bool force);
    // Selector values 2 and 3; anything else is stored as 0. Side 0 uses bits 3-2, side 1 bits 1-0.
    bool setSelector (int32_t side, uint8_t value, bool force);
    bool setSwitch (bool on, bool force);

    bool outMute (int32_t side) const;
    bool inMute (int32_t side) const;
    uint8_t outVolume (int32_t side) const;
    uint8_t inVolume (int32_t side) const;
    uint8_t portBits() const { return mPortBits; }
    bool switchOn() const { return (mPortBits & 0x10) != 0; }
    uint8_t selector (int32_t side) const;

    AjMessageBuffer& buffer() { return mBuffer; }

private:
    bool emitFrame (uint8_t address, uint8_t data);
    bool emitBit (uint8_t bit);
    bool sendChannel (uint8_t address, bool mute, uint8_t volume);

    AjMessageBuffer mBuffer;
    uint8_t mOutMute[2] = { 0, 0 };
    uint8_t mInMute[2] = { 0, 0 };
    uint8_t mOutVolume[2] = { 127, 127 };
    uint8_t mInVolume[2] = { 127, 127 };
    uint8_t mPortBits = 0;
};
