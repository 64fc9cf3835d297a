/*
 * Translates a host's raw MIDI message into one trigger or controller action, or nothing. Channel
 * 16 plays notes, while the lower channels address tracks directly.
 */
#include "plugin_base/HostMidi.h"

std::optional<HostMidiAction> translateHostMidi (const juce::MidiMessage& message, int numTracks)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();
    if (data == nullptr || size < 1)
        return std::nullopt;
    const int status = data[0];
    // Data bytes and system messages carry no channel, so they stop here.
    if (status >= 0xF0 || status < 0x80)
        return std::nullopt;
    const int channel = (status & 0x0F) + 1;
    const int type = status & 0xF0;
    const int d1 = size > 1 ? data[1] & 0x7F : 0;
    const int d2 = size > 2 ? data[2] & 0x7F : 0;

    if (channel == 16)
    {
        // A note-on with velocity 0 means note-off in MIDI and must not trigger. The last field is
        // only a filler for notes.
        if (type == 0x90 && size > 2 && d2 > 0)
            return HostMidiAction { HostMidiAction::trigNote, d1, 0, HostMidiAction::aftertouch };
        return std::nullopt;
    }
    if (channel > numTracks)
        return std::nullopt;

    // Seven-bit values are scaled by 256, so 127 becomes 32512; the 14-bit pitch bend is doubled,
    // so its centre 8192 becomes 16384.
    const int track = channel - 1;
    if (type == 0xD0 && size > 1)
        return HostMidiAction { HostMidiAction::controller, track, d1 * 256, HostMidiAction::aftertouch };
    if (type == 0xB0 && size > 2 && d1 == 1)
        return HostMidiAction { HostMidiAction::controller, track, d2 * 256, HostMidiAction::modulationWheel };
    if (type == 0xE0 && size > 2)
        return HostMidiAction { HostMidiAction::controller, track, ((d2 << 7) | d1) * 2, HostMidiAction::pitchBend };
    if (type == 0xB0 && size > 2 && d1 == 2)
        return HostMidiAction { HostMidiAction::controller, track, d2 * 256, HostMidiAction::breath };
    return std::nullopt;
}
