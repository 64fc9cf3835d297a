// The synthesizers' parameter keys, their slot lookups and destination lists, and registration from
// the parameter description table.

#include "vessik_model/TableParameters.h"
#include "vessik_model/VessikParameterIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace Vessik;

namespace
{
// Pins the parameter keys of the sound, effect and CV groups down to spelling and order, then
// checks what registering a row of the description table leaves on an object. The key tests walk
// the three id lists, call the slot lookups with good and bad slots, and compare destination lists
// as text through one small helper. The registration test needs no machine: it adds rows to a bare
// object and reads names, numbers and limits back through the object's getters. Expected texts and
// numbers are typed in as literals, so a renamed key, a moved list entry or a changed table row
// shows up here.
std::vector<std::string> texts (const std::vector<juce::Identifier>& ids)
{
    std::vector<std::string> out;
    for (const auto& id : ids)
        out.push_back (id.toString().toStdString());
    return out;
}

TEST (VessikParameterIds, CountsPrefixesAndDistinctTexts)
{
    // One group of keys: the text its members begin with, its id list and the number of ids it
    // must hold.
    struct Walk
    {
        const char* prefix;
        const std::vector<const juce::Identifier*>& ids;
        std::size_t count;
    };
    // The first prefix has no underscore because the bare word "Sound" is itself a key of that
    // group; "Sound_" would fail on it.
    const Walk walks[] = { { "Sound", allSoundIds(), 166 }, { "FX_", allFxIds(), 113 }, { "CV_", allCvIds(), 125 } };
    // One set serves the three groups, so a text repeated across groups fails just as one repeated
    // inside a group does.
    std::set<std::string> all;
    for (const auto& w : walks)
    {
        EXPECT_EQ (w.ids.size(), w.count) << w.prefix;
        for (const auto* id : w.ids)
        {
            const auto text = id->toString().toStdString();
            // Searching backwards from position 0 can match at the very start or not at all, so
            // the result is 0 for a text with the prefix and npos for one without it.
            EXPECT_EQ (text.rfind (w.prefix, 0), 0u) << text;
            EXPECT_TRUE (all.insert (text).second) << "twice: " << text;
        }
    }
    // 166 + 113 + 125 = 404. A text that occurs twice enters the set once and leaves the size
    // short of that sum.
    EXPECT_EQ (all.size(), 166u + 113u + 125u);
    EXPECT_EQ (numSoundIds + numFxIds + numCvIds, all.size());

    // Spellings as the instrument's lists give them.
    for (const char* text :
         { "Sound", "Sound_NoiseToMain", "Sound_VelocityEDepth", "Sound_EnvFilterGateLength", "FX_ReverbSendlevel", "FX_DelaySendLevel",
           "FX_ChorusSendLevel", "FX_VelocityBipolar", "CV_NoteSlidetime1", "CV_BendDepth4", "CV_VelocityBipolar", "CV_None" })
        EXPECT_EQ (all.count (text), 1u) << text;
    // Near misses of real keys: the first two differ from the spellings above by the case of one
    // letter, and the set compares case-sensitively. Correcting such a key's spelling in the model
    // would break this check.
    for (const char* text : { "FX_ReverbSendLevel", "CV_NoteSlideTime1", "Sound_Osc1FineTune" })
        EXPECT_EQ (all.count (text), 0u) << text;
    EXPECT_EQ (soundGroupWord.toString(), "Sound");
    EXPECT_EQ (FX_ReverbSendlevel.toString(), "FX_ReverbSendlevel");
    // Identifiers that differ in case alone are different keys, so a lookup with the tidier
    // spelling would miss the stored value.
    EXPECT_NE (FX_ReverbSendlevel, juce::Identifier ("FX_ReverbSendLevel"));
}

TEST (VessikParameterIds, SlotLookupsAndTheirBounds)
{
    using Lookup = const juce::Identifier& (*) (std::uint64_t);
    // A slot lookup with the keys it must give for its first and last slot; slots 0 to 4 go with
    // the letters A to E.
    struct Case
    {
        Lookup lookup;
        const char* slotA;
        const char* slotE;
    };
    // Thirty lookups, ten for each of the three groups: a depth and a destination for velocity,
    // pitch bend, mod wheel, breath and aftertouch.
    const Case cases[] = {
        { getSoundVelocityDestinationId, "Sound_VelocityADestination", "Sound_VelocityEDestination" },
        { getSoundVelocityDepthId, "Sound_VelocityADepth", "Sound_VelocityEDepth" },
        { getSoundPitchBendDestinationId, "Sound_PitchBendADestination", "Sound_PitchBendEDestination" },
        { getSoundPitchBendDepthId, "Sound_PitchBendADepth", "Sound_PitchBendEDepth" },
        { getSoundModWheelDestinationId, "Sound_ModWheelADestination", "Sound_ModWheelEDestination" },
        { getSoundModWheelDepthId, "Sound_ModWheelADepth", "Sound_ModWheelEDepth" },
        { getSoundBreathDestinationId, "Sound_BreathADestination", "Sound_BreathEDestination" },
        { getSoundBreathDepthId, "Sound_BreathADepth", "Sound_BreathEDepth" },
        { getSoundAftertouchDestinationId, "Sound_AftertouchADestination", "Sound_AftertouchEDestination" },
        { getSoundAftertouchDepthId, "Sound_AftertouchADepth", "Sound_AftertouchEDepth" },
        { getFxVelocityDestinationId, "FX_VelocityADestination", "FX_VelocityEDestination" },
        { getFxVelocityDepthId, "FX_VelocityADepth", "FX_VelocityEDepth" },
        { getFxPitchBendDestinationId, "FX_PitchBendADestination", "FX_PitchBendEDestination" },
        { getFxPitchBendDepthId, "FX_PitchBendADepth", "FX_PitchBendEDepth" },
        { getFxModWheelDestinationId, "FX_ModWheelADestination", "FX_ModWheelEDestination" },
        { getFxModWheelDepthId, "FX_ModWheelADepth", "FX_ModWheelEDepth" },
        { getFxBreathDestinationId, "FX_BreathADestination", "FX_BreathEDestination" },
        { getFxBreathDepthId, "FX_BreathADepth", "FX_BreathEDepth" },
        { getFxAftertouchDestinationId, "FX_AftertouchADestination", "FX_AftertouchEDestination" },
        { getFxAftertouchDepthId, "FX_AftertouchADepth", "FX_AftertouchEDepth" },
        { getCvVelocityDepthId, "CV_VelocityADepth", "CV_VelocityEDepth" },
        { getCvVelocityDestinationId, "CV_VelocityADestination", "CV_VelocityEDestination" },
        { getCvPitchBendDepthId, "CV_PitchBendADepth", "CV_PitchBendEDepth" },
        { getCvPitchBendDestinationId, "CV_PitchBendADestination", "CV_PitchBendEDestination" },
        { getCvModWheelDepthId, "CV_ModWheelADepth", "CV_ModWheelEDepth" },
        { getCvModWheelDestinationId, "CV_ModWheelADestination", "CV_ModWheelEDestination" },
        { getCvBreathDepthId, "CV_BreathADepth", "CV_BreathEDepth" },
        { getCvBreathDestinationId, "CV_BreathADestination", "CV_BreathEDestination" },
        { getCvAftertouchDepthId, "CV_AftertouchADepth", "CV_AftertouchEDepth" },
        { getCvAftertouchDestinationId, "CV_AftertouchADestination", "CV_AftertouchEDestination" },
    };
    // Despite its name, the set holds the keys of all three groups; the lambda is called on the
    // spot so that the set can be const. It is the reference for whether a looked-up key belongs
    // to the published lists.
    const std::set<std::string> soundTexts = []
    {
        std::set<std::string> s;
        for (const auto* id : allSoundIds())
            s.insert (id->toString().toStdString());
        for (const auto* id : allFxIds())
            s.insert (id->toString().toStdString());
        for (const auto* id : allCvIds())
            s.insert (id->toString().toStdString());
        return s;
    }();
    // Shared by all the lookups, so two of them that return the same key fail even when both
    // results are valid keys.
    std::set<std::string> seen;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slotA);
        EXPECT_EQ (c.lookup (0).toString(), c.slotA);
        EXPECT_EQ (c.lookup (4).toString(), c.slotE);
        // The table names slots A and E alone; B, C and D are held by the general rules that the
        // key is a listed one and has not been returned before.
        for (std::uint64_t slot = 0; slot < 5; ++slot)
        {
            const auto text = c.lookup (slot).toString().toStdString();
            EXPECT_EQ (soundTexts.count (text), 1u) << text;
            EXPECT_TRUE (seen.insert (text).second) << text;
            // Compares addresses, not texts: two calls for a slot must refer to the same object,
            // so a lookup may not build a new identifier per call.
            EXPECT_EQ (&c.lookup (slot), &c.lookup (slot)) << "one object per slot";
        }
        // 5 is the first slot past E. The -1 becomes 18446744073709551615 as an unsigned value, so
        // a negative index passed by a caller counts as too large and cannot wrap round to a real
        // slot.
        for (std::uint64_t slot : { std::uint64_t (5), std::uint64_t (100), static_cast<std::uint64_t> (std::int64_t (-1)) })
        {
            EXPECT_TRUE (c.lookup (slot).isNull()) << slot;
            // The lookups return references, so a bad slot still needs an object to refer to; they
            // share a single empty one.
            EXPECT_EQ (&c.lookup (slot), &emptyParameterId()) << slot;
        }
    }
    // 30 lookups times 5 slots, with no key counted twice.
    EXPECT_EQ (seen.size(), 150u);
    EXPECT_EQ (getSoundVelocityDepthId (4), Sound_VelocityEDepth);
    EXPECT_TRUE (getFxBreathDepthId (5).isNull());
    EXPECT_TRUE (getFxVelocityDestinationId (static_cast<std::uint64_t> (-1)).isNull());
    EXPECT_TRUE (getCvBreathDepthId (static_cast<std::uint64_t> (-1)).isNull());
}

TEST (VessikParameterIds, SoundDestinationGroups)
{
    // A destination group: the bit that selects it and its keys in the order the list must have,
    // since vectors compare element by element.
    struct Group
    {
        std::uint32_t bit;
        std::vector<std::string> ids;
    };
    // The bits run from 1 to 512, one per group, and Sound_None stands apart at 0x8000.
    const Group groups[] = {
        { 1,
          { "Sound_Osc1PitchMod", "Sound_Osc1FreqMod", "Sound_Osc1Detune", "Sound_Osc1Keytrack", "Sound_Osc1Level", "Sound_Osc1Waveform",
            "Sound_Osc1SubOscillator", "Sound_Osc1PulseWidth", "Sound_Osc1PwmSpeed", "Sound_Osc1PwmDepth" } },
        { 2,
          { "Sound_Osc2PitchMod", "Sound_Osc2FreqMod", "Sound_Osc2Detune", "Sound_Osc2Keytrack", "Sound_Osc2Level", "Sound_Osc2Waveform",
            "Sound_Osc2SubOscillator", "Sound_Osc2PulseWidth", "Sound_Osc2PwmSpeed", "Sound_Osc2PwmDepth" } },
        { 4,
          { "Sound_Osc12PitchMod", "Sound_Osc12FreqMod", "Sound_Osc1Am", "Sound_OscSyncMode", "Sound_OscSyncAmount", "Sound_OscBendDepth",
            "Sound_OscSlideTime", "Sound_Osc2Am", "Sound_OscVibratoFade", "Sound_OscVibratoSpeed", "Sound_OscVibratoDepth" } },
        { 8, { "Sound_NoiseSampleAndHold", "Sound_NoiseColor", "Sound_NoiseFade", "Sound_NoiseLevel" } },
        { 16,
          { "Sound_EnvAmpAttack", "Sound_EnvAmpDecay", "Sound_EnvAmpSustain", "Sound_EnvAmpRelease", "Sound_EnvAmpShape",
            "Sound_FxChorusSend", "Sound_FxDelaySend", "Sound_FxReverbSend", "Sound_AmpPan", "Sound_AmpVolume", "Sound_AccentLevel" } },
        { 32,
          { "Sound_EnvFilterAttack", "Sound_EnvFilterDecay", "Sound_EnvFilterSustain", "Sound_EnvFilterRelease", "Sound_EnvFilterShape",
            "Sound_EnvFilterDepth1", "Sound_EnvFilterDepth2" } },
        { 64,
          { "Sound_Env2Attack", "Sound_Env2Decay", "Sound_Env2Sustain", "Sound_Env2Release", "Sound_Env2Shape", "Sound_Env2Depth1",
            "Sound_Env2Depth2" } },
        { 128,
          { "Sound_Filter1Frequency", "Sound_Filter1Resonance", "Sound_FilterOverdrive", "Sound_Filter1EnvDepth", "Sound_Filter2Frequency",
            "Sound_Filter2Resonance", "Sound_Filter2EnvDepth", "Sound_Filter12Frequency" } },
        { 256, { "Sound_Lfo1Speed", "Sound_Lfo1Mult", "Sound_Lfo1Fade", "Sound_Lfo1Start", "Sound_Lfo1Depth1", "Sound_Lfo1Depth2" } },
        { 512, { "Sound_Lfo2Speed", "Sound_Lfo2Mult", "Sound_Lfo2Fade", "Sound_Lfo2Start", "Sound_Lfo2Depth1", "Sound_Lfo2Depth2" } },
        { 0x8000, { "Sound_None" } },
    };
    // Gathers the expected keys, not the returned ones; the comparison in the loop is what ties
    // the two together, so the check on absent keys further down depends on it.
    std::set<std::string> listed;
    for (const auto& g : groups)
    {
        EXPECT_EQ (texts (getSoundDestinationIds (g.bit)), g.ids) << g.bit;
        listed.insert (g.ids.begin(), g.ids.end());
    }
    // The argument is matched as a whole value, not tested bit by bit: 3 is 1 | 2, yet it gives an
    // empty list and not the two oscillator groups joined. Zero, unassigned bits and all bits set
    // give an empty list as well.
    for (std::uint32_t bit : { 0u, 3u, 1024u, 0x4000u, 0x10000u, 0xFFFFFFFFu })
        EXPECT_TRUE (getSoundDestinationIds (bit).empty()) << bit;

    // These keys must stay out of the groups. Adding one to a group's list means changing both the
    // group above and this list.
    for (const char* never : { "Sound_Osc1Tune", "Sound_Osc2Tune", "Sound_OscNoteSync", "Sound_Filter1Keytrack", "Sound_Filter2Keytrack",
                               "Sound_Filter2Type", "Sound_EnvFilterGateLength", "Sound_Env2GateLength", "Sound_Lfo1Trig",
                               "Sound_Lfo2Waveform", "Sound_Lfo1Dest1", "Sound_EnvFilterDest2", "Sound_VelocityADestination" })
        EXPECT_EQ (listed.count (never), 0u) << never;
}

TEST (VessikParameterIds, EffectAndCvLists)
{
    // A named key list with its size and its two ends. It holds a reference, so the vectors must
    // outlive the array.
    struct List
    {
        const char* name;
        const std::vector<juce::Identifier>& ids;
        std::size_t count;
        const char* first;
        const char* last;
    };
    // The combined CV output list has 28 entries, 4 outputs times 7, and the four lists after it
    // carry 7 for a single output.
    const List lists[] = {
        { "fxExternalInputIds", fxExternalInputIds, 10, "FX_ExtIn1ChorusSend", "FX_ExtIn2Lev" },
        { "fxChorusIds", fxChorusIds, 10, "FX_ChorusPreDelay", "FX_ChorusSendLevel" },
        { "fxDelayIds", fxDelayIds, 9, "FX_DelayTime", "FX_DelaySendLevel" },
        { "fxReverbIds", fxReverbIds, 7, "FX_ReverbPreDelay", "FX_ReverbSendlevel" },
        { "fxLfo1Ids", fxLfo1Ids, 6, "FX_Lfo1Speed", "FX_Lfo1Depth2" },
        { "fxLfo2Ids", fxLfo2Ids, 6, "FX_Lfo2Speed", "FX_Lfo2Depth2" },
        { "fxNoneIds", fxNoneIds, 1, "FX_None", "FX_None" },
        { "cvOutputDestinationIds", cvOutputDestinationIds, 28, "CV_CvCoarse1", "CV_NoteSlidetime4" },
        { "cvOutputADestinationIds", cvOutputADestinationIds, 7, "CV_CvCoarse1", "CV_NoteSlidetime1" },
        { "cvOutputBDestinationIds", cvOutputBDestinationIds, 7, "CV_CvCoarse2", "CV_NoteSlidetime2" },
        { "cvOutputCDestinationIds", cvOutputCDestinationIds, 7, "CV_CvCoarse3", "CV_NoteSlidetime3" },
        { "cvOutputDDestinationIds", cvOutputDDestinationIds, 7, "CV_CvCoarse4", "CV_NoteSlidetime4" },
        { "cvEnv1ParameterIds", cvEnv1ParameterIds, 8, "CV_Env1Attack", "CV_Env1Depth2" },
        { "cvEnv2ParameterIds", cvEnv2ParameterIds, 8, "CV_Env2Attack", "CV_Env2Depth2" },
        { "cvLfo1ParameterIds", cvLfo1ParameterIds, 8, "CV_Lfo1Speed", "CV_Lfo1Depth2" },
        { "cvLfo2ParameterIds", cvLfo2ParameterIds, 8, "CV_Lfo2Speed", "CV_Lfo2Depth2" },
        { "cvNoneIds", cvNoneIds, 1, "CV_None", "CV_None" },
    };
    for (const auto& l : lists)
    {
        // An assertion that stops the test, because front() and back() on an empty vector are
        // undefined.
        ASSERT_EQ (l.ids.size(), l.count) << l.name;
        EXPECT_EQ (l.ids.front().toString(), l.first) << l.name;
        EXPECT_EQ (l.ids.back().toString(), l.last) << l.name;
        for (const auto& id : l.ids)
            EXPECT_FALSE (id.isNull()) << l.name;
    }
    // Size and ends cannot notice two inner entries that have changed places, so one list is
    // spelled out in full.
    EXPECT_EQ (texts (fxDelayIds),
               (std::vector<std::string> { "FX_DelayTime", "FX_DelayMode", "FX_DelayWidth", "FX_DelayFeedback", "FX_DelayHpFilter",
                                           "FX_DelayLpFilter", "FX_DelayOverdrive", "FX_DelayReverbSend", "FX_DelaySendLevel" }));
    // The combined list starts with CV_CvCoarse1 and reaches CV_CvFine1 at index 4, which pins an
    // order inside the list that its ends do not show.
    EXPECT_EQ (texts (cvOutputDestinationIds)[4], "CV_CvFine1");
    EXPECT_EQ (texts (cvLfo2ParameterIds)[5], "CV_Lfo2Waveform");
}

// The least that makes the base class usable: it refuses to transmit, so what the test reads back
// comes from registration and storing alone.
class BareObject : public MachineDataObject
{
public:
    bool transmitToMachine (const juce::Identifier&, int32_t) override { return false; }
};

TEST (VessikTableParameters, RegistrationFromRows)
{
    // Declared first so that JUCE is set up before the object exists and is shut down after the
    // object has gone.
    juce::ScopedJuceInitialiser_GUI juce;
    BareObject object;
    // A table row and what the object must report after registration. An empty track means that
    // the parameter gets no index.
    struct Case
    {
        const char* id;
        int row;
        std::optional<int32_t> track;
        const char* displayName;
        int destination, transmit, minimum, maximum, value;
        std::uint32_t flags;
    };
    // The rows share one object, so each needs an id of its own. The table ends at row 286: rows
    // 287 and -1 lie just outside it on either side and still register, as "Invalid parameter"
    // with destination -1 and a range of 0 to 0.
    const Case cases[] = {
        { "a", 40, std::nullopt, "Osc1 Coarse Tune", 0, 57, 128, 32638, 16384, 0 },
        { "b", 74, std::nullopt, "Noise S&H", 21, 100, 0, 32512, 0, 0x3E00 },
        { "c", 151, std::nullopt, "Chorus Predelay", 26, 200, 0, 32512, 29952, 0x3E00 },
        { "d", 161, std::nullopt, "Delay Time", 36, 210, 0, 32512, 5888, 0x3E00 },
        { "e", 145, std::nullopt, "Ext.L Volume", 0, 194, 0, 32512, 0, 0x3E00 },
        { "f", 198, std::nullopt, "CV A Coarse Tune", 0, 260, 0, 32512, 16384, 0x3E00 },
        { "g", 197, std::nullopt, "None", 68, 250, 0, 32512, 0, 0x3E00 },
        { "h", 31, 0, "T1 Track Mute", -1, 41, 0, 256, 0, 0 },
        { "i", 116, std::nullopt, "Env2 Dest A", 70, 156, 0, 32512, 5120, 0x8000 },
        { "j", 287, std::nullopt, "Invalid parameter", -1, 0, 0, 0, 0, 0 },
        { "k", -1, std::nullopt, "Invalid parameter", -1, 0, 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const juce::Identifier id (c.id);
        addTableParameter (object, id, c.row, true, c.track);
        SCOPED_TRACE (c.row);
        EXPECT_EQ (object.getDisplayName (id), c.displayName);
        // -7 is none of the expected results, so a getter that returned true without writing its
        // output would be caught.
        int v = -7;
        EXPECT_TRUE (object.getModulationDestination (id, v));
        EXPECT_EQ (v, c.destination);
        EXPECT_TRUE (object.getTransmitNumber (id, v));
        EXPECT_EQ (v, c.transmit);
        EXPECT_TRUE (object.getParameterNumber (id, v));
        // A row outside 0 to 286 reports number 0, which is also a valid row number; the display
        // name is what tells them apart.
        EXPECT_EQ (v, c.row >= 0 && c.row <= 286 ? c.row : 0);
        EXPECT_TRUE (object.getValue (id, v));
        EXPECT_EQ (v, c.value);
        // -100000 and 100000 lie outside all the ranges listed, so the stored value must land on
        // the limits. Row 40 goes to 128 and then to 32638. The initial value has to be read
        // before this, because it is overwritten here.
        EXPECT_TRUE (object.setValueFromMachine (id, -100000, false));
        EXPECT_TRUE (object.getValue (id, v));
        EXPECT_EQ (v, c.minimum);
        EXPECT_TRUE (object.setValueFromMachine (id, 100000, false));
        EXPECT_TRUE (object.getValue (id, v));
        EXPECT_EQ (v, c.maximum);
        // Resets the marker because a parameter without a track must return false and leave the
        // output alone. Row 31 has track 0, a real index, so presence is judged by has_value() and
        // not by the number.
        v = -7;
        EXPECT_EQ (object.getParameterIndex (id, v), c.track.has_value());
        EXPECT_EQ (v, c.track.value_or (-7));
    }
    // Reads a row with no object in between; group and name are held as two separate texts here.
    const auto row = descriptorRow (106);
    EXPECT_EQ (row.flags, 0x4000u);
    EXPECT_EQ (row.group, "EnvF");
    EXPECT_EQ (row.name, "Dest A");
    EXPECT_EQ (row.slot, 68);
}

} // namespace
