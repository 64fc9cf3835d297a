/*
 * Defines the parameter keys from a single include list and provides the ways to look them up.
 * That list is expanded several times under different macros: first to define the keys, then once
 * per owner to gather pointers to that owner's keys. The accessors that follow turn a zero-based
 * slot, output, macro or track index into a key through static tables, and an index outside a
 * table gives one shared empty identifier. The vectors at the end hold copies of keys by group.
 * Macro order matters throughout, because a walk macro must be switched on for its own list alone.
 */
#include "vessik_model/VessikParameterIds.h"

#include <array>
#include <utility>

namespace Vessik
{

// The keys and the lists that copy them live in this one translation unit, so that the lists are
// constructed after the keys they hold (definition order within a unit is construction order).
#define VESSIK_ID(prefix, name) const juce::Identifier name (#name);
// An ordinary entry stringifies its own name, but a group word stringifies its prefix. A group
// word under Sound therefore holds the text "Sound", whatever its C++ name is.
#define VESSIK_GROUP_WORD(prefix, name) const juce::Identifier name (#prefix);
#include "vessik_model/VessikParameterIdList.inc"
#undef VESSIK_GROUP_WORD
#undef VESSIK_ID

// Each walk macro expands to nothing by default, so entries with that prefix vanish from the list
// being built. A new prefix in the include list needs its own walk macro here, or the pasted name
// stays unexpanded and the lists fail to compile.
#define VESSIK_WALK_Sound(name)
#define VESSIK_WALK_FX(name)
#define VESSIK_WALK_CV(name)
#define VESSIK_WALK_Globals(name)
#define VESSIK_WALK_Kit(name)
#define VESSIK_WALK_Settings(name)
// In the lists a group word counts like any other entry. The body is expanded at the point of use,
// so it picks up the VESSIK_ID that each function below defines, although none is defined at this
// point.
#define VESSIK_GROUP_WORD(prefix, name) VESSIK_ID (prefix, name)

// Gathers the Sound keys in include-list order. The vector is built on the first call and lives
// until the program ends, so the returned reference stays usable.
const std::vector<const juce::Identifier*>& allSoundIds()
{
#undef VESSIK_WALK_Sound
// Switches on the Sound entries only: each becomes an address and a comma, while the other five
// prefixes still expand to nothing.
#define VESSIK_WALK_Sound(name) &name,
// Pastes the prefix onto the macro name, so an entry under Sound becomes VESSIK_WALK_Sound (name).
// Membership is decided by the prefix argument, not by how the key's name is spelled.
#define VESSIK_ID(prefix, name) VESSIK_WALK_##prefix (name)
    // Holds addresses, not copies, so the pointers are right even if the list is built before the
    // keys are constructed. Dereferencing them still has to wait for that.
    static const std::vector<const juce::Identifier*> ids {
#include "vessik_model/VessikParameterIdList.inc"
    };
#undef VESSIK_ID
#undef VESSIK_WALK_Sound
// Back to the empty form; left on, it would add the Sound keys to each list built further down.
#define VESSIK_WALK_Sound(name)
    return ids;
}

// Filters the same include list by the FX prefix. It relies on the Sound walk having been emptied
// again above.
const std::vector<const juce::Identifier*>& allFxIds()
{
#undef VESSIK_WALK_FX
#define VESSIK_WALK_FX(name) &name,
#define VESSIK_ID(prefix, name) VESSIK_WALK_##prefix (name)
    // The comma left after the last entry is legal in a braced initialiser, so the final key needs
    // no special handling.
    static const std::vector<const juce::Identifier*> ids {
#include "vessik_model/VessikParameterIdList.inc"
    };
#undef VESSIK_ID
#undef VESSIK_WALK_FX
#define VESSIK_WALK_FX(name)
    return ids;
}

// Holds the entries filed under CV. A key whose name lacks the CV_ prefix can still belong here if
// its prefix argument is CV.
const std::vector<const juce::Identifier*>& allCvIds()
{
#undef VESSIK_WALK_CV
#define VESSIK_WALK_CV(name) &name,
#define VESSIK_ID(prefix, name) VESSIK_WALK_##prefix (name)
    static const std::vector<const juce::Identifier*> ids {
#include "vessik_model/VessikParameterIdList.inc"
    };
#undef VESSIK_ID
#undef VESSIK_WALK_CV
#define VESSIK_WALK_CV(name)
    return ids;
}

// Follows the same on, expand, off sequence for Globals. VESSIK_ID must be undefined afterwards,
// because the next function defines it again.
const std::vector<const juce::Identifier*>& allGlobalsIds()
{
#undef VESSIK_WALK_Globals
#define VESSIK_WALK_Globals(name) &name,
#define VESSIK_ID(prefix, name) VESSIK_WALK_##prefix (name)
    static const std::vector<const juce::Identifier*> ids {
#include "vessik_model/VessikParameterIdList.inc"
    };
#undef VESSIK_ID
#undef VESSIK_WALK_Globals
#define VESSIK_WALK_Globals(name)
    return ids;
}

// Holds whatever the include list files under Kit, so a key added there appears here without an
// edit to this function.
const std::vector<const juce::Identifier*>& allKitIds()
{
#undef VESSIK_WALK_Kit
#define VESSIK_WALK_Kit(name) &name,
#define VESSIK_ID(prefix, name) VESSIK_WALK_##prefix (name)
    static const std::vector<const juce::Identifier*> ids {
#include "vessik_model/VessikParameterIdList.inc"
    };
#undef VESSIK_ID
#undef VESSIK_WALK_Kit
#define VESSIK_WALK_Kit(name)
    return ids;
}

// This is the last expansion of the include list. The helper macros are removed right after it, so
// another list of this kind has to be placed above that point.
const std::vector<const juce::Identifier*>& allSettingsIds()
{
#undef VESSIK_WALK_Settings
#define VESSIK_WALK_Settings(name) &name,
#define VESSIK_ID(prefix, name) VESSIK_WALK_##prefix (name)
    static const std::vector<const juce::Identifier*> ids {
#include "vessik_model/VessikParameterIdList.inc"
    };
#undef VESSIK_ID
#undef VESSIK_WALK_Settings
#define VESSIK_WALK_Settings(name)
    return ids;
}

#undef VESSIK_GROUP_WORD
#undef VESSIK_WALK_Kit
#undef VESSIK_WALK_Settings
#undef VESSIK_WALK_Globals
#undef VESSIK_WALK_Sound
#undef VESSIK_WALK_FX
#undef VESSIK_WALK_CV

// Gives the null identifier that stands for "no such key". Callers can test it with isNull, and
// VessikDataObject::queueController refuses it. As a function-local static it is constructed on
// first use and can be returned by reference at any time.
const juce::Identifier& emptyParameterId()
{
    static const juce::Identifier none;
    return none;
}

namespace
{
// Bounds-checked lookup shared by the single-index accessors. With N = 5, slot 4 is the last entry
// and slot 5 gives the empty identifier. The index is unsigned, so a negative number converted to
// it becomes huge and fails the same test. The result refers into the table, which must therefore
// be static in the caller.
template <std::size_t N>
const juce::Identifier& slotOf (const std::array<juce::Identifier, N>& table, std::uint64_t slot)
{
    return slot < N ? table[static_cast<std::size_t> (slot)] : emptyParameterId();
}
} // namespace

// Slot 0 is A and slot 4 is E, the same 0 to 4 range that the modulation loops in VessikDataObject
// run over.
const juce::Identifier& getSoundVelocityDestinationId (std::uint64_t slot)
{
    // The keys are copied on the first call. That call must come after this unit's keys are
    // constructed, so it does not belong in another unit's static initialiser.
    static const std::array<juce::Identifier, 5> table { Sound_VelocityADestination, Sound_VelocityBDestination, Sound_VelocityCDestination,
                                                         Sound_VelocityDDestination, Sound_VelocityEDestination };
    return slotOf (table, slot);
}

// Shares the slot order of the destination accessor, so one number gives both halves of a pair:
// slot 2 is Sound_VelocityCDepth here and Sound_VelocityCDestination there.
const juce::Identifier& getSoundVelocityDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_VelocityADepth, Sound_VelocityBDepth, Sound_VelocityCDepth,
                                                         Sound_VelocityDDepth, Sound_VelocityEDepth };
    return slotOf (table, slot);
}

// Slot 1 gives Sound_PitchBendBDestination. The position in the table is all that ties a slot to
// its letter, so reordering entries would silently redirect values.
const juce::Identifier& getSoundPitchBendDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_PitchBendADestination, Sound_PitchBendBDestination,
                                                         Sound_PitchBendCDestination, Sound_PitchBendDDestination,
                                                         Sound_PitchBendEDestination };
    return slotOf (table, slot);
}

// Has to stay in step with the pitch bend destinations: slot 3 is D in both tables.
const juce::Identifier& getSoundPitchBendDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_PitchBendADepth, Sound_PitchBendBDepth, Sound_PitchBendCDepth,
                                                         Sound_PitchBendDDepth, Sound_PitchBendEDepth };
    return slotOf (table, slot);
}

// Slot 0 gives Sound_ModWheelADestination; a slot past 4 is answered with the empty identifier,
// not with the last entry.
const juce::Identifier& getSoundModWheelDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_ModWheelADestination, Sound_ModWheelBDestination, Sound_ModWheelCDestination,
                                                         Sound_ModWheelDDestination, Sound_ModWheelEDestination };
    return slotOf (table, slot);
}

// Slot 4 gives Sound_ModWheelEDepth, the partner of the E destination in the table above.
const juce::Identifier& getSoundModWheelDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_ModWheelADepth, Sound_ModWheelBDepth, Sound_ModWheelCDepth,
                                                         Sound_ModWheelDDepth, Sound_ModWheelEDepth };
    return slotOf (table, slot);
}

// Slot 2 gives Sound_BreathCDestination, and the depth accessor below answers the same slot with
// the C depth.
const juce::Identifier& getSoundBreathDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_BreathADestination, Sound_BreathBDestination, Sound_BreathCDestination,
                                                         Sound_BreathDDestination, Sound_BreathEDestination };
    return slotOf (table, slot);
}

// The array length is fixed at 5. Leaving out an entry would still compile, with a null identifier
// in the last place, so a lookup of slot 4 would then look like a missing key.
const juce::Identifier& getSoundBreathDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_BreathADepth, Sound_BreathBDepth, Sound_BreathCDepth, Sound_BreathDDepth,
                                                         Sound_BreathEDepth };
    return slotOf (table, slot);
}

// Slot 3 gives Sound_AftertouchDDestination.
const juce::Identifier& getSoundAftertouchDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_AftertouchADestination, Sound_AftertouchBDestination,
                                                         Sound_AftertouchCDestination, Sound_AftertouchDDestination,
                                                         Sound_AftertouchEDestination };
    return slotOf (table, slot);
}

// Slot 3 gives Sound_AftertouchDDepth, completing the pair with the destination above.
const juce::Identifier& getSoundAftertouchDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_AftertouchADepth, Sound_AftertouchBDepth, Sound_AftertouchCDepth,
                                                         Sound_AftertouchDDepth, Sound_AftertouchEDepth };
    return slotOf (table, slot);
}

// The FX accessors use the Sound slot numbering but return FX keys, so a slot number can be
// carried from one object to the other while an identifier cannot.
const juce::Identifier& getFxVelocityDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_VelocityADestination, FX_VelocityBDestination, FX_VelocityCDestination,
                                                         FX_VelocityDDestination, FX_VelocityEDestination };
    return slotOf (table, slot);
}

// Slot 0 gives FX_VelocityADepth, matching FX_VelocityADestination.
const juce::Identifier& getFxVelocityDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_VelocityADepth, FX_VelocityBDepth, FX_VelocityCDepth, FX_VelocityDDepth,
                                                         FX_VelocityEDepth };
    return slotOf (table, slot);
}

// Slot 4 gives FX_PitchBendEDestination, and 5 is already out of range.
const juce::Identifier& getFxPitchBendDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_PitchBendADestination, FX_PitchBendBDestination, FX_PitchBendCDestination,
                                                         FX_PitchBendDDestination, FX_PitchBendEDestination };
    return slotOf (table, slot);
}

// Keeps the A to E order of the FX pitch bend destinations, so slot 1 is B in both.
const juce::Identifier& getFxPitchBendDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_PitchBendADepth, FX_PitchBendBDepth, FX_PitchBendCDepth, FX_PitchBendDDepth,
                                                         FX_PitchBendEDepth };
    return slotOf (table, slot);
}

// Slot 2 gives FX_ModWheelCDestination.
const juce::Identifier& getFxModWheelDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_ModWheelADestination, FX_ModWheelBDestination, FX_ModWheelCDestination,
                                                         FX_ModWheelDDestination, FX_ModWheelEDestination };
    return slotOf (table, slot);
}

// Slot 2 gives FX_ModWheelCDepth, so a loop over slots can fetch depth and destination with one
// counter.
const juce::Identifier& getFxModWheelDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_ModWheelADepth, FX_ModWheelBDepth, FX_ModWheelCDepth, FX_ModWheelDDepth,
                                                         FX_ModWheelEDepth };
    return slotOf (table, slot);
}

// Slot 1 gives FX_BreathBDestination.
const juce::Identifier& getFxBreathDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_BreathADestination, FX_BreathBDestination, FX_BreathCDestination,
                                                         FX_BreathDDestination, FX_BreathEDestination };
    return slotOf (table, slot);
}

// Slot 1 gives FX_BreathBDepth, the depth that belongs to that destination.
const juce::Identifier& getFxBreathDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_BreathADepth, FX_BreathBDepth, FX_BreathCDepth, FX_BreathDDepth,
                                                         FX_BreathEDepth };
    return slotOf (table, slot);
}

// Slot 0 gives FX_AftertouchADestination.
const juce::Identifier& getFxAftertouchDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_AftertouchADestination, FX_AftertouchBDestination, FX_AftertouchCDestination,
                                                         FX_AftertouchDDestination, FX_AftertouchEDestination };
    return slotOf (table, slot);
}

// Slot 0 gives FX_AftertouchADepth; both aftertouch tables must change together if slots are ever
// added.
const juce::Identifier& getFxAftertouchDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_AftertouchADepth, FX_AftertouchBDepth, FX_AftertouchCDepth, FX_AftertouchDDepth,
                                                         FX_AftertouchEDepth };
    return slotOf (table, slot);
}

// In the CV group each depth accessor comes before its destination accessor, the reverse of Sound
// and FX. Both have the same signature, so swapping them by mistake would still compile.
const juce::Identifier& getCvVelocityDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_VelocityADepth, CV_VelocityBDepth, CV_VelocityCDepth, CV_VelocityDDepth,
                                                         CV_VelocityEDepth };
    return slotOf (table, slot);
}

// Slot 4 gives CV_VelocityEDestination, the partner of CV_VelocityEDepth.
const juce::Identifier& getCvVelocityDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_VelocityADestination, CV_VelocityBDestination, CV_VelocityCDestination,
                                                         CV_VelocityDDestination, CV_VelocityEDestination };
    return slotOf (table, slot);
}

// Slot 2 gives CV_PitchBendCDepth.
const juce::Identifier& getCvPitchBendDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_PitchBendADepth, CV_PitchBendBDepth, CV_PitchBendCDepth, CV_PitchBendDDepth,
                                                         CV_PitchBendEDepth };
    return slotOf (table, slot);
}

// Slot 2 gives CV_PitchBendCDestination, in the same order as the depths above.
const juce::Identifier& getCvPitchBendDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_PitchBendADestination, CV_PitchBendBDestination, CV_PitchBendCDestination,
                                                         CV_PitchBendDDestination, CV_PitchBendEDestination };
    return slotOf (table, slot);
}

// Slot 3 gives CV_ModWheelDDepth.
const juce::Identifier& getCvModWheelDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_ModWheelADepth, CV_ModWheelBDepth, CV_ModWheelCDepth, CV_ModWheelDDepth,
                                                         CV_ModWheelEDepth };
    return slotOf (table, slot);
}

// Slot 3 gives CV_ModWheelDDestination; no slot wraps round, so 5 does not lead back to A.
const juce::Identifier& getCvModWheelDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_ModWheelADestination, CV_ModWheelBDestination, CV_ModWheelCDestination,
                                                         CV_ModWheelDDestination, CV_ModWheelEDestination };
    return slotOf (table, slot);
}

// Slot 0 gives CV_BreathADepth.
const juce::Identifier& getCvBreathDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_BreathADepth, CV_BreathBDepth, CV_BreathCDepth, CV_BreathDDepth,
                                                         CV_BreathEDepth };
    return slotOf (table, slot);
}

// Slot 0 gives CV_BreathADestination, paired by position with the depth.
const juce::Identifier& getCvBreathDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_BreathADestination, CV_BreathBDestination, CV_BreathCDestination,
                                                         CV_BreathDDestination, CV_BreathEDestination };
    return slotOf (table, slot);
}

// Slot 1 gives CV_AftertouchBDepth.
const juce::Identifier& getCvAftertouchDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_AftertouchADepth, CV_AftertouchBDepth, CV_AftertouchCDepth, CV_AftertouchDDepth,
                                                         CV_AftertouchEDepth };
    return slotOf (table, slot);
}

// Slot 1 gives CV_AftertouchBDestination, which closes the set of five CV sources.
const juce::Identifier& getCvAftertouchDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_AftertouchADestination, CV_AftertouchBDestination, CV_AftertouchCDestination,
                                                         CV_AftertouchDDestination, CV_AftertouchEDestination };
    return slotOf (table, slot);
}

// The output index counts from 0 while the key names count from 1: output 0 is Cv1Type and output
// 3 is Cv4Type. These tables have four entries, so 4 is already out of range, unlike the five-slot
// tables above.
const juce::Identifier& getCvOutputTypeId (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1Type, Cv2Type, Cv3Type, Cv4Type };
    return slotOf (table, output);
}

// Note1 and Note2 belong to the same output, and the output number is the one before them: output
// 2 gives Cv3Note1.
const juce::Identifier& getCvOutputNote1Id (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1Note1, Cv2Note1, Cv3Note1, Cv4Note1 };
    return slotOf (table, output);
}

// Output 2 gives Cv3Note2, the second note of the output that getCvOutputNote1Id answers for the
// same index.
const juce::Identifier& getCvOutputNote2Id (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1Note2, Cv2Note2, Cv3Note2, Cv4Note2 };
    return slotOf (table, output);
}

// Uses the output index of the note accessors, so Cv2Note1 and Cv2NoteVoltage1 are both found at
// output 1.
const juce::Identifier& getCvOutputNoteVoltage1Id (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1NoteVoltage1, Cv2NoteVoltage1, Cv3NoteVoltage1, Cv4NoteVoltage1 };
    return slotOf (table, output);
}

// Output 1 gives Cv2NoteVoltage2, to go with Cv2Note2.
const juce::Identifier& getCvOutputNoteVoltage2Id (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1NoteVoltage2, Cv2NoteVoltage2, Cv3NoteVoltage2, Cv4NoteVoltage2 };
    return slotOf (table, output);
}

// Output 3 gives Cv4TrigPolarity; polarity, level and length for one output share one index.
const juce::Identifier& getCvOutputTrigPolarityId (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1TrigPolarity, Cv2TrigPolarity, Cv3TrigPolarity, Cv4TrigPolarity };
    return slotOf (table, output);
}

// Output 3 gives Cv4TrigLevel.
const juce::Identifier& getCvOutputTrigLevelId (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1TrigLevel, Cv2TrigLevel, Cv3TrigLevel, Cv4TrigLevel };
    return slotOf (table, output);
}

// Output 3 gives Cv4TrigLength.
const juce::Identifier& getCvOutputTrigLengthId (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1TrigLength, Cv2TrigLength, Cv3TrigLength, Cv4TrigLength };
    return slotOf (table, output);
}

// Output 0 gives Cv1ValueVoltageMix. Only the ending tells this key from the Max key below, so the
// two are easy to confuse.
const juce::Identifier& getCvOutputValueVoltageMixId (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1ValueVoltageMix, Cv2ValueVoltageMix, Cv3ValueVoltageMix, Cv4ValueVoltageMix };
    return slotOf (table, output);
}

// Output 0 gives Cv1ValueVoltageMax, the other half of that output's voltage pair.
const juce::Identifier& getCvOutputValueVoltageMaxId (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1ValueVoltageMax, Cv2ValueVoltageMax, Cv3ValueVoltageMax, Cv4ValueVoltageMax };
    return slotOf (table, output);
}

// Macros also count from 0 here and from 1 in the key names: macro 0 is Kit_Performance1Name,
// macro 9 is Kit_Performance10Name, and 10 gives the empty identifier.
const juce::Identifier& getPerformanceNameId (std::uint64_t macro)
{
    static const std::array<juce::Identifier, 10> table { Kit_Performance1Name, Kit_Performance2Name, Kit_Performance3Name,
                                                          Kit_Performance4Name, Kit_Performance5Name, Kit_Performance6Name,
                                                          Kit_Performance7Name, Kit_Performance8Name, Kit_Performance9Name,
                                                          Kit_Performance10Name };
    return slotOf (table, macro);
}

// Macro 4 gives Kit_Performance5Value, using the same index as the name and bipolar accessors.
const juce::Identifier& getPerformanceValueId (std::uint64_t macro)
{
    static const std::array<juce::Identifier, 10> table { Kit_Performance1Value, Kit_Performance2Value, Kit_Performance3Value,
                                                          Kit_Performance4Value, Kit_Performance5Value, Kit_Performance6Value,
                                                          Kit_Performance7Value, Kit_Performance8Value, Kit_Performance9Value,
                                                          Kit_Performance10Value };
    return slotOf (table, macro);
}

// There is one bipolar key per macro, not one per slot, so no slot argument is needed: macro 6
// gives Kit_Performance7Bipolar.
const juce::Identifier& getPerformanceBipolarId (std::uint64_t macro)
{
    static const std::array<juce::Identifier, 10> table { Kit_Performance1Bipolar, Kit_Performance2Bipolar, Kit_Performance3Bipolar,
                                                          Kit_Performance4Bipolar, Kit_Performance5Bipolar, Kit_Performance6Bipolar,
                                                          Kit_Performance7Bipolar, Kit_Performance8Bipolar, Kit_Performance9Bipolar,
                                                          Kit_Performance10Bipolar };
    return slotOf (table, macro);
}

// Macro 2, slot 3 is entry 2 x 5 + 3 = 13, which is Kit_Performance3DDestination.
const juce::Identifier& getPerformanceDestinationId (std::uint64_t macro, std::uint64_t slot)
{
    // Macro-major: entry macro x 5 + slot.
    static const std::array<juce::Identifier, 50> table {
        Kit_Performance1ADestination,  Kit_Performance1BDestination,  Kit_Performance1CDestination,  Kit_Performance1DDestination,
        Kit_Performance1EDestination,  Kit_Performance2ADestination,  Kit_Performance2BDestination,  Kit_Performance2CDestination,
        Kit_Performance2DDestination,  Kit_Performance2EDestination,  Kit_Performance3ADestination,  Kit_Performance3BDestination,
        Kit_Performance3CDestination,  Kit_Performance3DDestination,  Kit_Performance3EDestination,  Kit_Performance4ADestination,
        Kit_Performance4BDestination,  Kit_Performance4CDestination,  Kit_Performance4DDestination,  Kit_Performance4EDestination,
        Kit_Performance5ADestination,  Kit_Performance5BDestination,  Kit_Performance5CDestination,  Kit_Performance5DDestination,
        Kit_Performance5EDestination,  Kit_Performance6ADestination,  Kit_Performance6BDestination,  Kit_Performance6CDestination,
        Kit_Performance6DDestination,  Kit_Performance6EDestination,  Kit_Performance7ADestination,  Kit_Performance7BDestination,
        Kit_Performance7CDestination,  Kit_Performance7DDestination,  Kit_Performance7EDestination,  Kit_Performance8ADestination,
        Kit_Performance8BDestination,  Kit_Performance8CDestination,  Kit_Performance8DDestination,  Kit_Performance8EDestination,
        Kit_Performance9ADestination,  Kit_Performance9BDestination,  Kit_Performance9CDestination,  Kit_Performance9DDestination,
        Kit_Performance9EDestination,  Kit_Performance10ADestination, Kit_Performance10BDestination, Kit_Performance10CDestination,
        Kit_Performance10DDestination, Kit_Performance10EDestination
    };
    // Both indices are checked on their own. Testing only the combined index would let macro 0,
    // slot 5 through as entry 5, which belongs to the next macro.
    return macro < 10 && slot < 5 ? table[static_cast<std::size_t> (macro * 5 + slot)] : emptyParameterId();
}

// Uses the layout of the destination table, so macro 9, slot 4 is entry 49, the last one,
// Kit_Performance10EDepth.
const juce::Identifier& getPerformanceDepthId (std::uint64_t macro, std::uint64_t slot)
{
    // Macro-major: entry macro x 5 + slot.
    static const std::array<juce::Identifier, 50> table {
        Kit_Performance1ADepth,  Kit_Performance1BDepth,  Kit_Performance1CDepth,  Kit_Performance1DDepth,  Kit_Performance1EDepth,
        Kit_Performance2ADepth,  Kit_Performance2BDepth,  Kit_Performance2CDepth,  Kit_Performance2DDepth,  Kit_Performance2EDepth,
        Kit_Performance3ADepth,  Kit_Performance3BDepth,  Kit_Performance3CDepth,  Kit_Performance3DDepth,  Kit_Performance3EDepth,
        Kit_Performance4ADepth,  Kit_Performance4BDepth,  Kit_Performance4CDepth,  Kit_Performance4DDepth,  Kit_Performance4EDepth,
        Kit_Performance5ADepth,  Kit_Performance5BDepth,  Kit_Performance5CDepth,  Kit_Performance5DDepth,  Kit_Performance5EDepth,
        Kit_Performance6ADepth,  Kit_Performance6BDepth,  Kit_Performance6CDepth,  Kit_Performance6DDepth,  Kit_Performance6EDepth,
        Kit_Performance7ADepth,  Kit_Performance7BDepth,  Kit_Performance7CDepth,  Kit_Performance7DDepth,  Kit_Performance7EDepth,
        Kit_Performance8ADepth,  Kit_Performance8BDepth,  Kit_Performance8CDepth,  Kit_Performance8DDepth,  Kit_Performance8EDepth,
        Kit_Performance9ADepth,  Kit_Performance9BDepth,  Kit_Performance9CDepth,  Kit_Performance9DDepth,  Kit_Performance9EDepth,
        Kit_Performance10ADepth, Kit_Performance10BDepth, Kit_Performance10CDepth, Kit_Performance10DDepth, Kit_Performance10EDepth
    };
    return macro < 10 && slot < 5 ? table[static_cast<std::size_t> (macro * 5 + slot)] : emptyParameterId();
}

// Completes the destination, depth and track keys of one slot: macro 1, slot 0 is entry 5 in all
// three tables, here Kit_Performance2ATrack. A change to the layout has to be made in all three.
const juce::Identifier& getPerformanceTrackId (std::uint64_t macro, std::uint64_t slot)
{
    // Macro-major: entry macro x 5 + slot.
    static const std::array<juce::Identifier, 50> table {
        Kit_Performance1ATrack,  Kit_Performance1BTrack,  Kit_Performance1CTrack,  Kit_Performance1DTrack,  Kit_Performance1ETrack,
        Kit_Performance2ATrack,  Kit_Performance2BTrack,  Kit_Performance2CTrack,  Kit_Performance2DTrack,  Kit_Performance2ETrack,
        Kit_Performance3ATrack,  Kit_Performance3BTrack,  Kit_Performance3CTrack,  Kit_Performance3DTrack,  Kit_Performance3ETrack,
        Kit_Performance4ATrack,  Kit_Performance4BTrack,  Kit_Performance4CTrack,  Kit_Performance4DTrack,  Kit_Performance4ETrack,
        Kit_Performance5ATrack,  Kit_Performance5BTrack,  Kit_Performance5CTrack,  Kit_Performance5DTrack,  Kit_Performance5ETrack,
        Kit_Performance6ATrack,  Kit_Performance6BTrack,  Kit_Performance6CTrack,  Kit_Performance6DTrack,  Kit_Performance6ETrack,
        Kit_Performance7ATrack,  Kit_Performance7BTrack,  Kit_Performance7CTrack,  Kit_Performance7DTrack,  Kit_Performance7ETrack,
        Kit_Performance8ATrack,  Kit_Performance8BTrack,  Kit_Performance8CTrack,  Kit_Performance8DTrack,  Kit_Performance8ETrack,
        Kit_Performance9ATrack,  Kit_Performance9BTrack,  Kit_Performance9CTrack,  Kit_Performance9DTrack,  Kit_Performance9ETrack,
        Kit_Performance10ATrack, Kit_Performance10BTrack, Kit_Performance10CTrack, Kit_Performance10DTrack, Kit_Performance10ETrack
    };
    return macro < 10 && slot < 5 ? table[static_cast<std::size_t> (macro * 5 + slot)] : emptyParameterId();
}

// Indices 0 to 3 are the numbered tracks, 4 is FX and 5 is CV, so the last two keys do not follow
// the index-plus-one naming.
const juce::Identifier& getTrackMuteId (std::uint64_t track)
{
    static const std::array<juce::Identifier, 6> table { Settings_TrackMute1, Settings_TrackMute2,  Settings_TrackMute3,
                                                         Settings_TrackMute4, Settings_TrackMuteFx, Settings_TrackMuteCv };
    return slotOf (table, track);
}

// Index 0 is "Track 1" and index 4 is "FX"; others give an empty string. The names stop at FX, so
// index 5, which getTrackMuteId answers with the CV mute, has no name here.
const juce::String& getTrackName (int track)
{
    static const std::array<juce::String, 5> names { "Track 1", "Track 2", "Track 3", "Track 4", "FX" };
    static const juce::String none;
    // The index is signed, so the lower bound is tested as well before the cast to an unsigned
    // type.
    return track >= 0 && track < 5 ? names[static_cast<std::size_t> (track)] : none;
}

// Looks up the keys of one destination group, in the order they are listed. The argument must
// equal a single group value exactly: 4 finds the keys shared by the oscillators, while a combined
// mask such as 3 (1 + 2) matches no entry and gives an empty list.
const std::vector<juce::Identifier>& getSoundDestinationIds (std::uint32_t groupBit)
{
    // Ten groups use the bits from 1 to 512, and 0x8000 holds Sound_None alone. The declared size
    // of 11 has to grow with each group added.
    static const std::array<std::pair<std::uint32_t, std::vector<juce::Identifier>>, 11> groups { {
        { 1,
          { Sound_Osc1PitchMod, Sound_Osc1FreqMod, Sound_Osc1Detune, Sound_Osc1Keytrack, Sound_Osc1Level, Sound_Osc1Waveform,
            Sound_Osc1SubOscillator, Sound_Osc1PulseWidth, Sound_Osc1PwmSpeed, Sound_Osc1PwmDepth } },
        { 2,
          { Sound_Osc2PitchMod, Sound_Osc2FreqMod, Sound_Osc2Detune, Sound_Osc2Keytrack, Sound_Osc2Level, Sound_Osc2Waveform,
            Sound_Osc2SubOscillator, Sound_Osc2PulseWidth, Sound_Osc2PwmSpeed, Sound_Osc2PwmDepth } },
        { 4,
          { Sound_Osc12PitchMod, Sound_Osc12FreqMod, Sound_Osc1Am, Sound_OscSyncMode, Sound_OscSyncAmount, Sound_OscBendDepth,
            Sound_OscSlideTime, Sound_Osc2Am, Sound_OscVibratoFade, Sound_OscVibratoSpeed, Sound_OscVibratoDepth } },
        { 8, { Sound_NoiseSampleAndHold, Sound_NoiseColor, Sound_NoiseFade, Sound_NoiseLevel } },
        { 16,
          { Sound_EnvAmpAttack, Sound_EnvAmpDecay, Sound_EnvAmpSustain, Sound_EnvAmpRelease, Sound_EnvAmpShape, Sound_FxChorusSend,
            Sound_FxDelaySend, Sound_FxReverbSend, Sound_AmpPan, Sound_AmpVolume, Sound_AccentLevel } },
        { 32,
          { Sound_EnvFilterAttack, Sound_EnvFilterDecay, Sound_EnvFilterSustain, Sound_EnvFilterRelease, Sound_EnvFilterShape,
            Sound_EnvFilterDepth1, Sound_EnvFilterDepth2 } },
        { 64,
          { Sound_Env2Attack, Sound_Env2Decay, Sound_Env2Sustain, Sound_Env2Release, Sound_Env2Shape, Sound_Env2Depth1,
            Sound_Env2Depth2 } },
        { 128,
          { Sound_Filter1Frequency, Sound_Filter1Resonance, Sound_FilterOverdrive, Sound_Filter1EnvDepth, Sound_Filter2Frequency,
            Sound_Filter2Resonance, Sound_Filter2EnvDepth, Sound_Filter12Frequency } },
        { 256, { Sound_Lfo1Speed, Sound_Lfo1Mult, Sound_Lfo1Fade, Sound_Lfo1Start, Sound_Lfo1Depth1, Sound_Lfo1Depth2 } },
        { 512, { Sound_Lfo2Speed, Sound_Lfo2Mult, Sound_Lfo2Fade, Sound_Lfo2Start, Sound_Lfo2Depth1, Sound_Lfo2Depth2 } },
        { 0x8000, { Sound_None } },
    } };
    static const std::vector<juce::Identifier> none;
    // The pairs are bound by reference, so the list returned lives in the static table. Binding
    // copies would return a reference to a vector that ends with the loop step.
    for (const auto& [bit, list] : groups)
        if (bit == groupBit)
            return list;
    return none;
}

// Both external inputs share this list, five keys for input 1 followed by the same five for input
// 2. Like the vectors below, it copies its keys during static initialisation and so must stay
// after their definitions.
const std::vector<juce::Identifier> fxExternalInputIds { FX_ExtIn1ChorusSend, FX_ExtIn1DelaySend,  FX_ExtIn1ReverbSend, FX_ExtIn1Pan,
                                                         FX_ExtIn1Lev,        FX_ExtIn2ChorusSend, FX_ExtIn2DelaySend,  FX_ExtIn2ReverbSend,
                                                         FX_ExtIn2Pan,        FX_ExtIn2Lev };
// Besides the chorus's own settings, this includes its sends to delay and reverb, so those keys
// are found under chorus and not under their targets.
const std::vector<juce::Identifier> fxChorusIds { FX_ChorusPreDelay,   FX_ChorusSpeed,    FX_ChorusDepth,    FX_ChorusWidth,
                                                  FX_ChorusFeedback,   FX_ChorusHpFilter, FX_ChorusLpFilter, FX_ChorusDelaySend,
                                                  FX_ChorusReverbSend, FX_ChorusSendLevel };
// The delay's send to the reverb is kept here, with the effect it comes from.
const std::vector<juce::Identifier> fxDelayIds { FX_DelayTime,      FX_DelayMode,       FX_DelayWidth,
                                                 FX_DelayFeedback,  FX_DelayHpFilter,   FX_DelayLpFilter,
                                                 FX_DelayOverdrive, FX_DelayReverbSend, FX_DelaySendLevel };
// The reverb has no send to another effect in this list, only its own send level as the last
// entry.
const std::vector<juce::Identifier> fxReverbIds { FX_ReverbPreDelay, FX_ReverbDecayTime, FX_ReverbShelvingFrequency, FX_ReverbShelvingGain,
                                                  FX_ReverbHpFilter, FX_ReverbLpFilter,  FX_ReverbSendlevel };
// Entries match fxLfo2Ids position by position, so an index such as 4 means Depth1 in both lists.
const std::vector<juce::Identifier> fxLfo1Ids { FX_Lfo1Speed, FX_Lfo1Mult, FX_Lfo1Fade, FX_Lfo1Start, FX_Lfo1Depth1, FX_Lfo1Depth2 };
const std::vector<juce::Identifier> fxLfo2Ids { FX_Lfo2Speed, FX_Lfo2Mult, FX_Lfo2Fade, FX_Lfo2Start, FX_Lfo2Depth1, FX_Lfo2Depth2 };
// A list with one entry, so "no destination" can be handled like any other group.
const std::vector<juce::Identifier> fxNoneIds { FX_None };
// Ordered by kind first and output second: seven kinds with four outputs each, 28 keys. The index
// is kind x 4 + output, so CV_CvClock2 (kind 3, output 1) is entry 13.
const std::vector<juce::Identifier> cvOutputDestinationIds {
    CV_CvCoarse1,  CV_CvCoarse2,  CV_CvCoarse3,  CV_CvCoarse4,      CV_CvFine1,        CV_CvFine2,        CV_CvFine3,
    CV_CvFine4,    CV_CvValue1,   CV_CvValue2,   CV_CvValue3,       CV_CvValue4,       CV_CvClock1,       CV_CvClock2,
    CV_CvClock3,   CV_CvClock4,   CV_CvSource1,  CV_CvSource2,      CV_CvSource3,      CV_CvSource4,      CV_BendDepth1,
    CV_BendDepth2, CV_BendDepth3, CV_BendDepth4, CV_NoteSlidetime1, CV_NoteSlidetime2, CV_NoteSlidetime3, CV_NoteSlidetime4
};
// The A to D lists regroup the same 28 keys by output. Entry k here is entry k x 4 of the combined
// list, so CV_CvFine1 is 1 here and 4 there.
const std::vector<juce::Identifier> cvOutputADestinationIds { CV_CvCoarse1, CV_CvFine1,    CV_CvValue1,      CV_CvClock1,
                                                              CV_CvSource1, CV_BendDepth1, CV_NoteSlidetime1 };
// Output 2: entry k is k x 4 + 1 in the combined list.
const std::vector<juce::Identifier> cvOutputBDestinationIds { CV_CvCoarse2, CV_CvFine2,    CV_CvValue2,      CV_CvClock2,
                                                              CV_CvSource2, CV_BendDepth2, CV_NoteSlidetime2 };
// Output 3: CV_CvValue3 is entry 2 here and 2 x 4 + 2 = 10 in the combined list.
const std::vector<juce::Identifier> cvOutputCDestinationIds { CV_CvCoarse3, CV_CvFine3,    CV_CvValue3,      CV_CvClock3,
                                                              CV_CvSource3, CV_BendDepth3, CV_NoteSlidetime3 };
// Output 4: its last entry, 6, is 6 x 4 + 3 = 27, the end of the combined list. A kind added to
// one list needs adding to all five.
const std::vector<juce::Identifier> cvOutputDDestinationIds { CV_CvCoarse4, CV_CvFine4,    CV_CvValue4,      CV_CvClock4,
                                                              CV_CvSource4, CV_BendDepth4, CV_NoteSlidetime4 };
// Matches cvEnv2ParameterIds position by position, so the same index reaches the same setting of
// either envelope, such as 5 for the gate length.
const std::vector<juce::Identifier> cvEnv1ParameterIds { CV_Env1Attack, CV_Env1Decay,      CV_Env1Sustain, CV_Env1Release,
                                                         CV_Env1Shape,  CV_Env1GateLength, CV_Env1Depth1,  CV_Env1Depth2 };
const std::vector<juce::Identifier> cvEnv2ParameterIds { CV_Env2Attack, CV_Env2Decay,      CV_Env2Sustain, CV_Env2Release,
                                                         CV_Env2Shape,  CV_Env2GateLength, CV_Env2Depth1,  CV_Env2Depth2 };
// Longer than the FX LFO lists: the trigger and waveform keys sit before the depths, so Depth1 is
// entry 6 here but entry 4 there.
const std::vector<juce::Identifier> cvLfo1ParameterIds { CV_Lfo1Speed, CV_Lfo1Mult,     CV_Lfo1Fade,   CV_Lfo1Start,
                                                         CV_Lfo1Trig,  CV_Lfo1Waveform, CV_Lfo1Depth1, CV_Lfo1Depth2 };
// Keeps the order of cvLfo1ParameterIds, so an index found in one list can be used in the other.
const std::vector<juce::Identifier> cvLfo2ParameterIds { CV_Lfo2Speed, CV_Lfo2Mult,     CV_Lfo2Fade,   CV_Lfo2Start,
                                                         CV_Lfo2Trig,  CV_Lfo2Waveform, CV_Lfo2Depth1, CV_Lfo2Depth2 };
// The CV counterpart of fxNoneIds. It is a different key, so FX_None will not be found here.
const std::vector<juce::Identifier> cvNoneIds { CV_None };

} // namespace Vessik
