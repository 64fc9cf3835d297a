#include "AjMessageBuilder.h"

namespace
{
constexpr uint8_t kAddressInLeft = 4;
constexpr uint8_t kAddressOutLeft = 6;
constexpr uint8_t kIdle = 0xE0;   // clock high, data high, not selected
constexpr uint8_t kSelect = 0xC0; // clock high, data high, selected
bool validSide (int32_t side) { return side == 0 || side == 1; }
uint8_t selectorValue (uint8_t v) { return v == 2 || v == 3 ? v : 0; }
} // namespace

AjMessageBuilder::AjMessageBuilder() = default;

AjMessageBuilder::~AjMessageBuilder() { mBuffer.setSink (nullptr, nullptr); }

bool AjMessageBuilder::emitBit (uint8_t bit)
{
    uint8_t b = uint8_t ((bit & 1) << 6);
    return mBuffer.push (uint8_t (mPortBits | b)) && mBuffer.push (uint8_t (mPortBits | 0x80 | b));
}

bool AjMessageBuilder::emitFrame (uint8_t address, uint8_t data)
{
    // A frame that does not fit is dropped whole: the committed length stays as it was.
    if (!mBuffer.begin())
        return false;
    if (!mBuffer.push (uint8_t (mPortBits | kIdle)) || !mBuffer.push (uint8_t (mPortBits | kSelect)))
        return false;
    if (!emitBit (1) || !emitBit (0) || !emitBit (1))
        return false;
    for (int i = 4; i >= 0; --i)
        if (!emitBit (uint8_t (address >> i)))
            return false;
    for (int i = 7; i >= 0; --i)
        if (!emitBit (uint8_t (data >> i)))
            return false;
    if (!mBuffer.push (uint8_t (mPortBits | kIdle)))
        return false;
    mBuffer.commit();
    return true;
}

bool AjMessageBuilder::sendChannel (uint8_t address, bool mute, uint8_t volume)
{
    if (!emitFrame (address, mute ? 0 : volume))
        return false;
    return mBuffer.flush();
}

bool AjMessageBuilder::setOutMute (int32_t side, bool mute, bool force)
{
    if (!validSide (side))
        return false;
    if (mOutMute[side] == (mute ? 1 : 0) && !force)
        return true;
    mOutMute[side] = mute ? 1 : 0;
    return sendChannel (uint8_t (kAddressOutLeft + side), mute, mOutVolume[side]);
}

bool AjMessageBuilder::setInMute (int32_t side, bool mute, bool force)
{
    if (!validSide (side))
        return false;
    if (mInMute[side] == (mute ? 1 : 0) && !force)
        return true;
    mInMute[side] = mute ? 1 : 0;
    return sendChannel (uint8_t (kAddressInLeft + side), mute, mInVolume[side]);
}

bool AjMessageBuilder::setOutVolume (int32_t side, uint32_t volume, bool force)
{
    if (!validSide (side))
        return false;
    // Output volumes are 7-bit values.
    auto v = uint8_t (volume & 0x7F);
    if (mOutVolume[side] == v && !force)
        return true;
    mOutVolume[side] = v;
    return sendChannel (uint8_t (kAddressOutLeft + side), mOutMute[side] != 0, v);
}

bool AjMessageBuilder::setInVolume (int32_t side, uint32_t volume, bool force)
{
    if (!validSide (side))
        return false;
    auto v = uint8_t (volume & 0xFF);
    if (mInVolume[side] == v && !force)
        return true;
    mInVolume[side] = v;
    return sendChannel (uint8_t (kAddressInLeft + side), mInMute[side] != 0, v);
}

bool AjMessageBuilder::setPort (uint8_t bits, bool force)
{
    bits &= 0x1F;
    if (bits == mPortBits && !force)
        return true;
    mPortBits = bits;
    if (!mBuffer.begin() || !mBuffer.push (uint8_t (mPortBits | kIdle)))
        return false;
    mBuffer.commit();
    return mBuffer.flush();
}

bool AjMessageBuilder::setSelector (int32_t side, uint8_t value, bool force)
{
    if (!validSide (side))
        return false;
    uint8_t v = selectorValue (value);
    int shift = side == 0 ? 2 : 0;
    if (selector (side) == v && !force)
        return true;
    auto bits = uint8_t ((mPortBits & ~(0x3 << shift)) | (v << shift));
    return setPort (bits, force);
}

bool AjMessageBuilder::setSwitch (bool on, bool force)
{
    if (switchOn() == on && !force)
        return true;
    return setPort (uint8_t (on ? (mPortBits | 0x10) : (mPortBits & ~0x10)), force);
}

bool AjMessageBuilder::outMute (int32_t side) const { return validSide (side) && mOutMute[side] != 0; }
bool AjMessageBuilder::inMute (int32_t side) const { return validSide (side) && mInMute[side] != 0; }
uint8_t AjMessageBuilder::outVolume (int32_t side) const { return validSide (side) ? mOutVolume[side] : 0; }
uint8_t AjMessageBuilder::inVolume (int32_t side) const { return validSide (side) ? mInVolume[side] : 0; }

uint8_t AjMessageBuilder::selector (int32_t side) const
{
    if (!validSide (side))
        return 0;
    return selectorValue (uint8_t ((mPortBits >> (side == 0 ? 2 : 0)) & 0x3));
}
