/*
 * Defines the juce::Identifier keys of the parameters and offers three ways to reach them: the
 * full list, the list of a page chosen by a flag, and getters that turn a zero-based slot, step or
 * track into a key. The page vectors copy the keys during static initialisation. The getter tables
 * copy them on the first call and keep that copy, so the first call has to come after the statics
 * of this unit exist. An index beyond a getter's table leads to one shared empty identifier.
 */
#include "faltrum_storage/FaltrumParameterIds.h"

namespace Faltrum
{

// The keys and the lists that copy them live in this one translation unit, so that the lists are
// constructed after the keys they hold (definition order within a unit is construction order).
#define FALTRUM_PARAMETER_ID(name) const juce::Identifier name (#name);
#include "faltrum_storage/FaltrumParameterIdList.inc"
#undef FALTRUM_PARAMETER_ID

// Defined apart from the .inc list, so allParameterIds() doesn't contain it. Adding the name to
// the list as well would define it twice.
const juce::Identifier Kit_None ("Kit_None");

// Expands the same .inc a second time, now into addresses, so the pointers follow the order of the
// definitions. A list longer than numParameterIds doesn't compile, but a shorter one does and
// leaves null pointers at the end.
const std::array<const juce::Identifier*, numParameterIds>& allParameterIds()
{
    static const std::array<const juce::Identifier*, numParameterIds> ids { {
#define FALTRUM_PARAMETER_ID(name) &name,
#include "faltrum_storage/FaltrumParameterIdList.inc"
#undef FALTRUM_PARAMETER_ID
    } };
    return ids;
}

// Holds copies, not references. A static initialiser in another unit can't count on this vector
// being filled yet, and the same goes for the page vectors below.
const std::vector<juce::Identifier> fmPageIds {
    Sound_FmAlgorithm, Sound_FmCRatio,   Sound_FmARatio,     Sound_FmBRatio,     Sound_FmWaveform,    Sound_FmDetune,
    Sound_FmFeedback,  Sound_FmMix,      Sound_FmAAttack,    Sound_FmADecay,     Sound_FmAEnd,        Sound_FmALevel,
    Sound_FmBAttack,   Sound_FmBDecay,   Sound_FmBEnd,       Sound_FmBLevel,     Sound_FmADelay,      Sound_FmBDelay,
    Sound_FmPitchAll,  Sound_FmPitch2_4, Sound_FmRatioAll,   Sound_FmABLevel,    Sound_FmABAttack,    Sound_FmABDecay,
    Sound_FmABEnd,     Sound_FmABDelay,  Sound_RatioOffsetC, Sound_RatioOffsetA, Sound_RatioOffsetB1, Sound_RatioOffsetB2,
};

const std::vector<juce::Identifier> filterPageIds {
    Sound_FilterFrequency, Sound_FilterResonance, Sound_FilterEnvDepth, Sound_FilterAttack, Sound_FilterDecay,
    Sound_FilterSustain,   Sound_FilterRelease,   Sound_Filter2Base,    Sound_Filter2Width,
};

const std::vector<juce::Identifier> ampPageIds {
    Sound_AmpAttack, Sound_AmpDecay,  Sound_AmpSustain,    Sound_AmpRelease,   Sound_AmpOverdrive,
    Sound_AmpPan,    Sound_AmpVolume, Sound_AmpReverbSend, Sound_AmpDelaySend, Sound_AmpChorusSend,
};

// Seven keys for each LFO. The destinations are not among them, although the parameter table has
// rows for them.
const std::vector<juce::Identifier> lfoPageIds {
    Sound_Lfo1Speed, Sound_Lfo1Mult, Sound_Lfo1Fade, Sound_Lfo1Waveform, Sound_Lfo1Start, Sound_Lfo1Trig, Sound_Lfo1Depth,
    Sound_Lfo2Speed, Sound_Lfo2Mult, Sound_Lfo2Fade, Sound_Lfo2Waveform, Sound_Lfo2Start, Sound_Lfo2Trig, Sound_Lfo2Depth,
};

const std::vector<juce::Identifier> nonePageIds { Sound_None };

// The flag is compared as a whole, not bit by bit: 2 gives the amp page, but 3, like 0, gives the
// empty vector. Each result refers to an object with static lifetime, so callers may keep the
// reference, and looping over an unknown page does nothing.
const std::vector<juce::Identifier>& getPageIds (std::uint32_t pageFlag)
{
    static const std::vector<juce::Identifier> noPage;
    switch (pageFlag)
    {
        case 1: return fmPageIds;
        case 2: return ampPageIds;
        case 4: return filterPageIds;
        case 8: return lfoPageIds;
        case 0x8000: return nonePageIds;
        default: return noPage;
    }
}

// Thirty-two names, found by position alone: 0 is "Kick" and 31 is "Favourite". A name inserted in
// the middle would renumber those behind it.
const juce::StringArray soundTagNames {
    "Kick", "Snare", "Deep",    "Brass",  "Strings",  "Percussion", "Hi-Hat",   "Cymbal",   "Evolving",   "Expressive", "Bass",
    "Lead", "Pad",   "Texture", "Chord",  "Sound Fx", "Arpeggio",   "Metallic", "Acoustic", "Atmosphere", "Noisy",      "Glitch",
    "Hard", "Soft",  "Dark",    "Bright", "Vintage",  "Epic",       "Fail",     "Loop",     "Mine",       "Favourite"
};

namespace
{
// Default-constructed, so it is a null identifier and isValid() returns false. It lives at
// namespace scope because lookUp() returns a reference to it.
const juce::Identifier noParameter;

// The index is compared in 64 bits before it is narrowed, so a large value can't wrap into the
// table where size_t has 32 bits. A negative argument turns into a huge unsigned one and misses
// too: -1 arrives as 2^64 - 1 and gives noParameter. The result refers into the table, which
// therefore has to be static in the calling getter.
template <std::size_t N>
const juce::Identifier& lookUp (const std::array<juce::Identifier, N>& table, std::uint64_t index)
{
    return index < N ? table[static_cast<std::size_t> (index)] : noParameter;
}
} // namespace

// Each table is built on its first call (a thread-safe local static) and only read afterwards.

const juce::Identifier& getVelocityDestinationId (std::uint64_t slot)
{
    // Slots 0 to 3 stand for A to D: 2 gives Sound_VelocityCDestination and 4 gives noParameter.
    // The depth table of the next getter has to keep the same order, since one slot number
    // addresses both keys of a pair. The other destination and depth getters work the same way.
    static const std::array<juce::Identifier, 4> table { Sound_VelocityADestination, Sound_VelocityBDestination, Sound_VelocityCDestination,
                                                         Sound_VelocityDDestination };
    return lookUp (table, slot);
}

const juce::Identifier& getVelocityDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 4> table { Sound_VelocityADepth, Sound_VelocityBDepth, Sound_VelocityCDepth,
                                                         Sound_VelocityDDepth };
    return lookUp (table, slot);
}

const juce::Identifier& getPitchBendDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 4> table { Sound_PitchBendADestination, Sound_PitchBendBDestination,
                                                         Sound_PitchBendCDestination, Sound_PitchBendDDestination };
    return lookUp (table, slot);
}

const juce::Identifier& getPitchBendDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 4> table { Sound_PitchBendADepth, Sound_PitchBendBDepth, Sound_PitchBendCDepth,
                                                         Sound_PitchBendDDepth };
    return lookUp (table, slot);
}

const juce::Identifier& getModWheelDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 4> table { Sound_ModWheelADestination, Sound_ModWheelBDestination, Sound_ModWheelCDestination,
                                                         Sound_ModWheelDDestination };
    return lookUp (table, slot);
}

const juce::Identifier& getModWheelDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 4> table { Sound_ModWheelADepth, Sound_ModWheelBDepth, Sound_ModWheelCDepth,
                                                         Sound_ModWheelDDepth };
    return lookUp (table, slot);
}

const juce::Identifier& getBreathDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 4> table { Sound_BreathADestination, Sound_BreathBDestination, Sound_BreathCDestination,
                                                         Sound_BreathDDestination };
    return lookUp (table, slot);
}

const juce::Identifier& getBreathDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 4> table { Sound_BreathADepth, Sound_BreathBDepth, Sound_BreathCDepth, Sound_BreathDDepth };
    return lookUp (table, slot);
}

const juce::Identifier& getAftertouchDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 4> table { Sound_AftertouchADestination, Sound_AftertouchBDestination,
                                                         Sound_AftertouchCDestination, Sound_AftertouchDDestination };
    return lookUp (table, slot);
}

const juce::Identifier& getAftertouchDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 4> table { Sound_AftertouchADepth, Sound_AftertouchBDepth, Sound_AftertouchCDepth,
                                                         Sound_AftertouchDDepth };
    return lookUp (table, slot);
}

const juce::Identifier& getArpPatternNoteId (std::uint64_t step)
{
    // Steps count from 0 but the names from 1, so step 0 gives Sound_ArpPatternNote1, step 15
    // gives Sound_ArpPatternNote16, and 16 is already out of range.
    static const std::array<juce::Identifier, 16> table {
        Sound_ArpPatternNote1,  Sound_ArpPatternNote2,  Sound_ArpPatternNote3,  Sound_ArpPatternNote4,
        Sound_ArpPatternNote5,  Sound_ArpPatternNote6,  Sound_ArpPatternNote7,  Sound_ArpPatternNote8,
        Sound_ArpPatternNote9,  Sound_ArpPatternNote10, Sound_ArpPatternNote11, Sound_ArpPatternNote12,
        Sound_ArpPatternNote13, Sound_ArpPatternNote14, Sound_ArpPatternNote15, Sound_ArpPatternNote16,
    };
    return lookUp (table, step);
}

const juce::Identifier& getLockedVoicesId (std::uint64_t track)
{
    // Tracks count from 0 here and in the getters below: track 0 gives Kit_LockedVoices1, track 3
    // gives Kit_LockedVoices4.
    static const std::array<juce::Identifier, 4> table { Kit_LockedVoices1, Kit_LockedVoices2, Kit_LockedVoices3, Kit_LockedVoices4 };
    return lookUp (table, track);
}

const juce::Identifier& getUnisonId (std::uint64_t track)
{
    static const std::array<juce::Identifier, 4> table { Kit_Unison1, Kit_Unison2, Kit_Unison3, Kit_Unison4 };
    return lookUp (table, track);
}

const juce::Identifier& getUnisonSpreadId (std::uint64_t track)
{
    static const std::array<juce::Identifier, 4> table { Kit_UnisonSpread1, Kit_UnisonSpread2, Kit_UnisonSpread3, Kit_UnisonSpread4 };
    return lookUp (table, track);
}

const juce::Identifier& getLayerId (std::uint64_t track)
{
    static const std::array<juce::Identifier, 4> table { Kit_Layer1, Kit_Layer2, Kit_Layer3, Kit_Layer4 };
    return lookUp (table, track);
}

const juce::Identifier& getPatternTrackMuteId (std::uint64_t track)
{
    static const std::array<juce::Identifier, 4> table { Kit_PatternTrackMute1, Kit_PatternTrackMute2, Kit_PatternTrackMute3,
                                                         Kit_PatternTrackMute4 };
    return lookUp (table, track);
}

const juce::Identifier& getVoiceReuseId (std::uint64_t track)
{
    static const std::array<juce::Identifier, 4> table { Kit_VoiceReuse1, Kit_VoiceReuse2, Kit_VoiceReuse3, Kit_VoiceReuse4 };
    return lookUp (table, track);
}

} // namespace Faltrum
