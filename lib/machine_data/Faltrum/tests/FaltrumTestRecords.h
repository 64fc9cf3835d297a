/*
 * Fills caller-owned storage records with host-order values, so that a test can start from a
 * complete record and alter one thing. fillValidKit builds on the helpers for sounds, effect
 * setup, MIDI tracks and voice configuration; the project settings stand alone. Many values are
 * computed from the index of the slot, track or entry, so a field read from the wrong place shows
 * up as a wrong number.
 */
#pragma once

// Host-order records that pass every check of the FM readers, for tests to change one field of.

#include "faltrum_storage/FaltrumDecodedRecords.h"
#include "faltrum_storage/FaltrumParameterTable.h"
#include "faltrum_storage/FaltrumStorageRecords.h"
#include "storage_common/StorageOutput.h"

#include <cstring>
#include <memory>
#include <string>

namespace FaltrumTest
{

// T must be a plain record for which all-zero bytes are a valid state, since memset overwrites the
// whole object, padding included.
template <typename T>
std::unique_ptr<T> zeroed()
{
    auto p = std::make_unique<T>();
    std::memset (p.get(), 0, sizeof (T));
    return p;
}

// Names are zero-padded but need not be terminated: a text of nameLength characters fills the
// field without a final zero, and a longer one is cut.
inline void setName (char (&field)[Faltrum::nameLength], const char* text)
{
    std::memset (field, 0, sizeof field);
    std::memcpy (field, text, std::min (std::strlen (text), sizeof field));
}

/** Builds the process-wide maps without their messages reaching the output of a test. */
inline void buildMapsQuietly()
{
    // The capture lasts until the end of the function, so it has to be a named object declared
    // before the build call.
    StorageOutputCapture quiet;
    Faltrum::ensureParameterMapsBuilt();
}

inline void fillValidSound (Faltrum::soundStorage_v4_t& s, const char* name = "FM BASS")
{
    std::memset (&s, 0, sizeof s);
    s.magic = Faltrum::soundMagic;
    s.version = 4;
    s.tags = 0x80000005u;
    setName (s.name, name);
    // Slot k holds k × 256, for instance 1280 in slot 5. That would make the filter type 50, so it
    // and the two destinations are set again after the loop.
    for (int k = 0; k < Faltrum::numSoundSlots; ++k)
        s.slots[k] = static_cast<std::int16_t> (k * 256);
    s.slots[7] = 0;    // LFO 1 destination: slot 0
    s.slots[8] = 0;    // LFO 2 destination
    s.slots[50] = 512; // filter type 2
    s.velocityVolMode = 1;
    s.envResetMask = 3;
    // Entry e of block b gets depth 100b + e and slot 17 + 4b + e: block 2, entry 3 holds 203 and
    // 28. The slots run from 17 to 36 without repeating.
    for (int b = 0; b < 5; ++b)
        for (int e = 0; e < 4; ++e)
            s.modulation[b].entries[e] = { static_cast<std::int16_t> (100 * b + e), static_cast<std::uint8_t> (17 + b * 4 + e) };
    s.defaultArpMode = 4;
    s.defaultArpSpeed = 17;
    s.defaultArpRange = 7;
    s.defaultArpNoteLen = 127;
    s.arpPattern.length = 15;
    s.arpPattern.mask = 0xA5A5;
    // Notes run from -8 to 7 but are stored as unsigned bytes, so the first one is 248.
    for (int i = 0; i < 16; ++i)
        s.arpPattern.notes[i] = static_cast<std::uint8_t> (i - 8);
    s.unnamed = 0x77;
    s.keyScalingA = 127;
    s.keyScalingB1 = 1;
    s.keyScalingB2 = 2;
    s.filterKeytracking1 = 100;
    s.filterKeytracking2 = 50;
    s.pitchbend_depth = 60;
    s.transpose = -12;
    s.playMode = 3;
    s.mono_note_priority = 2;
    s.portamentoAmount = 50;
    s.portamentoType = 2;
    s.portamentoStyle = 1;
    s.portamentoSlope = 0;
    s.portamentoGating = 1;
    s.endMagic = Faltrum::soundEndMagic;
}

inline void fillValidFx (Faltrum::fxSetupStorage_v1_t& fx)
{
    std::memset (&fx, 0, sizeof fx);
    fx.version = 1;
    for (int k = 0; k < Faltrum::numFxSlots; ++k)
        fx.slots[k] = static_cast<std::int16_t> (1000 + k);
}

inline void fillValidMidiTrack (Faltrum::midiTrackStorage_t& m, int track)
{
    std::memset (&m, 0, sizeof m);
    m.version = 0;
    // Slot 5 of track 3 holds 2305, so mixed-up tracks are as visible as mixed-up slots.
    for (int k = 0; k < Faltrum::numMidiSlots; ++k)
        m.slots[k] = static_cast<std::int16_t> (2000 + 100 * track + k);
    m.slots[7] = 0;
    m.slots[8] = 0;
    m.value = static_cast<std::int16_t> (track + 1);
}

// Assigns the fields directly without clearing the record first. Track 3 gets 6, 3, 35, 4 and 1,
// in the order lockedVoices, unison, unisonSpread, layer, voice_reuse.
inline void fillValidVoiceConfig (Faltrum::kitVoiceConfigStorage_t& v)
{
    v.voiceSteal = 3;
    for (int t = 0; t < Faltrum::numTracks; ++t)
        v.voicePerTrack[t] = { static_cast<std::int8_t> (t * 2), static_cast<std::int8_t> (t), static_cast<std::int8_t> (32 + t),
                               static_cast<std::int8_t> (t + 1), static_cast<std::int8_t> (t & 1) };
}

inline void fillValidKit (Faltrum::kitStorage_v7_t& k)
{
    // Clearing must come first: the helpers below write straight into parts of this kit, and a
    // later memset would wipe them.
    std::memset (&k, 0, sizeof k);
    k.version = 7;
    setName (k.name, "KIT A");
    for (int t = 0; t < Faltrum::numTracks; ++t)
    {
        k.trackLevel[t] = static_cast<std::int16_t> (25600 - 256 * t);
        fillValidSound (k.sounds[t], ("SOUND " + std::to_string (t + 1)).c_str());
        fillValidMidiTrack (k.midiTracks[t], t);
    }
    fillValidFx (k.fx);
    fillValidVoiceConfig (k.voiceConfig);
    k.track_mute_from_main_mask = -1;
    k.track_mute_from_fx_mask = 63;
    k.macros.settings = 0;
    for (int m = 0; m < Faltrum::numMacros; ++m)
    {
        k.macros.cc[m] = static_cast<std::uint8_t> (20 + m);
        setName (k.macros.macros[m].name, ("MACRO" + std::to_string (m)).c_str());
        k.macros.macros[m].byte = static_cast<std::uint8_t> (m);
        // Depths run from -256 to -1024, which exercises the sign of the 16-bit value; they match
        // -1 to -4 before the widening in kit5To6.
        for (int e = 0; e < 4; ++e)
            k.macros.macros[m].entries[e] = { static_cast<std::int16_t> (-256 * (e + 1)), static_cast<std::uint8_t> (60 + e) };
    }
}

inline void fillValidSettings (Faltrum::projectSettingsStorage_v5_t& s)
{
    std::memset (&s, 0, sizeof s);
    s.version = 5;
    s.globalTempo = 12000;
    s.patternTempoEnabled = 1;
    s.clickNumerator = 3;
    s.clickDenominator = 2;
    s.clickVolume = 64;
    s.clickPitch = 64;
    s.midiFxChannel = 8;
    s.midiAutoChannel = 9;
    // Together with 8 and 9 above, the channels cover 0 to 9 without a repeat.
    for (int i = 0; i < 8; ++i)
        s.midiChannel[i] = static_cast<std::int8_t> (i);
    s.midiProgramChangeRxChannel = -1;
    s.midiProgramChangeTxChannel = -1;
    s.midiChannel_MultiMap = -1;
    s.midiInputFilter = 3;
    s.midiOutputFilter = 1;
    s.midiNoteOutputConf = 1;
    s.midiEncoderOutputConf = 1;
    s.midiMuteOutputConf = 1;
    s.midiAnalogOutputConf = 1;
    s.internal_output_mode = 1;
    for (auto& ext : s.midiExtSettings)
    {
        ext.channel = 15;
        ext.octave = 4;
        std::memset (ext.ccParams, 0xFF, sizeof ext.ccParams);
        ext.keyboardOutputConf = 2;
        ext.userKnobsOutputConf = 2;
        ext.mwpbOutputConf = 2;
    }
    s.midiExtKbOutputConf = 1;
    s.masterTune = 4400;
}

} // namespace FaltrumTest
