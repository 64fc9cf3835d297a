#include "AjMixerIf.h"

#include "kernel/Wdm.h"

namespace
{
// Controllers of the DSP mixer interfaces.
constexpr uint8_t kStatusLow = 102;
constexpr uint8_t kStatusHigh = 103;
constexpr uint8_t kSwitches = 104;
constexpr uint8_t kFootSwitchReleased = 105;
constexpr uint8_t kFootSwitchPressed = 106;
constexpr uint8_t kLevelBlockStart = 107;
constexpr uint8_t kFootSwitchHeld = 65; // value of a hold event of foot switch 1
constexpr uint8_t kHoldEvents = 6;

// The foot-switch messages of switches 2 and 3: per (released, pressed) the note of each function
// in note mode and the controller-47 value of each function in controller mode.
struct FootSwitchRow
{
    uint8_t value;
    bool pressed;
    uint8_t notes[2];
    uint8_t controllerValues[2];
};
constexpr FootSwitchRow kFootSwitchRows[] = {
    { 2, true, { 91, 94 }, { 65, 68 } },
    { 2, false, { 91, 94 }, { 1, 4 } },
    { 3, true, { 92, 93 }, { 66, 67 } },
    { 3, false, { 92, 93 }, { 2, 3 } },
};
} // namespace

void AjMixerIf::mixerIfAParseMidi (const uint8_t (&packet)[4])
{
    if (packet[0] != kPacketCable0ControlChange)
    {
        DbgPrint ("AJ::mixerIfAParseMidi puChar[0] is %02X \n", unsigned (packet[0]));
        return;
    }
    if (packet[1] != kControlChangeChannel1)
    {
        DbgPrint ("AJ::mixerIfAParseMidi puChar[1] is %02X \n", unsigned (packet[1]));
        return;
    }
    const uint8_t k = packet[2];
    const uint8_t v = packet[3];
    switch (k)
    {
        case kStatusLow: mStatusAccu = int16_t (v); break;
        case kStatusHigh:
            mStatusAccu = int16_t (uint16_t (mStatusAccu) | uint16_t (v) << 8);
            if (mLastController == kStatusLow)
                mDevice.setMixerIfStatusWord (uint16_t (mStatusAccu));
            break;
        case kSwitches: mDevice.onSwitchesChanged (v, true); break;
        case kFootSwitchReleased:
        case kFootSwitchPressed: footSwitch (k, v); break;
        case kLevelBlockStart:
        {
            uint32_t& index = mDevice.extendedLevelIndex();
            index = index ? 0 : 1;
            uint8_t* block = mDevice.extendedLevelBlock (index);
            for (int i = 0; i < 64; ++i)
                block[i] = 0;
            block[32] = v;
            break;
        }
        case 108:
        case 109:
        case 110:
        case 111: mDevice.extendedLevelBlock (mDevice.extendedLevelIndex())[33 + (k - 108)] = v; break;
        case 112:
        case 113:
        case 114:
        case 115:
        case 116:
        case 117: mDevice.extendedLevelBlock (mDevice.extendedLevelIndex())[k - 112] = v; break;
        default: DbgPrint ("mixerIfA - unimplemented controller %02X %02X\n", unsigned (k), unsigned (v)); break;
    }
    mLastController = k;
}

void AjMixerIf::parseTransfer (const uint8_t* data, uint32_t length)
{
    if (!data)
        return;
    for (uint32_t i = 0; i + 4 <= length; i += 4)
    {
        const uint8_t packet[4] = { data[i], data[i + 1], data[i + 2], data[i + 3] };
        mixerIfAParseMidi (packet);
    }
}

void AjMixerIf::injectMidi (uint8_t status, uint8_t data1, uint8_t data2)
{
    if (!mMidiSink)
        return;
    const uint8_t packet[5] = { status, data1, data2, kNoData, mLineState };
    mMidiSink->midiInM4C1 (packet);
}

void AjMixerIf::note (uint8_t number, bool on) { injectMidi (kNoteOnChannel1, number, on ? 127 : 0); }

void AjMixerIf::controller47 (uint8_t value)
{
    injectMidi (kControlChangeChannel1, 15, 14);
    injectMidi (kControlChangeChannel1, 47, value);
}

void AjMixerIf::footSwitch (uint8_t controller, uint8_t value)
{
    const bool pressed = controller == kFootSwitchPressed;
    const int32_t mode = mFootSwitchMode;
    const int32_t function = mFootSwitchFunction;
    const bool known = (mode == 0 || mode == 1) && (function == 0 || function == 1);

    for (const FootSwitchRow& row : kFootSwitchRows)
        if (row.value == value && row.pressed == pressed)
        {
            if (!known)
                return;
            if (mode == 0)
                note (row.notes[function], pressed);
            else
                controller47 (row.controllerValues[function]);
            return;
        }

    if (value == 1 && pressed)
    {
        if (!known)
            return;
        if (function == 0)
            mHoldCountdown = kHoldEvents;
        else if (mode == 0)
            note (95, true);
        else
            controller47 (69);
        return;
    }
    if (value == kFootSwitchHeld && pressed)
    {
        if (!known || function != 0 || mHoldCountdown <= 0)
            return;
        if (--mHoldCountdown > 0)
            return;
        // The long press of switch 1.
        if (mode == 0)
        {
            note (93, true);
            note (93, false);
        }
        else
        {
            controller47 (67);
            injectMidi (kControlChangeChannel1, 47, 3);
        }
        mHoldCountdown = -1;
        return;
    }
    if (value == 1 && !pressed)
    {
        if (known)
        {
            if (function == 1)
            {
                if (mode == 0)
                    note (95, false);
                else
                    controller47 (5);
            }
            else if (mHoldCountdown > 0)
            {
                // A short press of switch 1.
                if (mode == 0)
                {
                    note (94, true);
                    note (94, false);
                }
                else
                {
                    controller47 (68);
                    injectMidi (kControlChangeChannel1, 47, 4);
                }
            }
        }
        mHoldCountdown = -1;
    }
}
