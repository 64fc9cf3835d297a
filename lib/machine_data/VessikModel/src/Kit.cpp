/*
 * Models a whole kit: its own values (name, poly setup, macros, track levels) plus the sounds, the
 * fx and the cv objects it owns, each with its own thread. Edits flow outwards: a value with a
 * parameter number travels alone, while other values make the kit send the record that contains
 * them, either one macro's performance setup or the kit setup. Loading flows inwards, as
 * setFromKitStorage sets the kit's values and hands the sound, fx and cv parts to their objects.
 * The build methods fill records in host order and the transmit methods convert and send them.
 */
#include "vessik_model/Kit.h"

#include "machine_data/RecordHelpers.h"
#include "machine_data/TlAsyncDataHeader.h"
#include "vessik_model/TableParameters.h"
#include "vessik_model/VessikParameterIds.h"
#include "vessik_storage/VessikByteOrder.h"

#include <cstring>

namespace Vessik
{
namespace
{
// Macro i uses table row 1 + i.
constexpr int firstMacroRow = 1;
// One row shared by all five track levels, which differ by the index passed along with it.
constexpr int trackLevelRow = 30;
constexpr int numLevels = 5;
constexpr int noDestination = soundNoneSlot; // 96: the sound's "None"
// Bit in a parameter's flags that marks it as a permitted macro destination;
// setPerformanceFromStorage tests it.
constexpr std::uint32_t macroDestinationFlag = 0x200;

struct SetupValue
{
    const juce::Identifier* id;
    std::int32_t initial;
    // Unlike a sound's setup values, these need a lower bound, because the two voice mute values
    // use -1 beside 0 to 15.
    std::int32_t minimum;
    std::int32_t maximum;
};

// The kit setup's values in record order.
const SetupValue setupValues[] = {
    { &Kit_PolyGroup, 0, 0, 15 },
    { &Kit_PolyMode, 1, 0, 3 },
    { &Kit_PolyUseTrackSounds, 0, 0, 1 },
    { &Kit_PolyUnisonDetune, 32, 0, 127 },
    { &Kit_PolyUnisonPanSpread, 32, 0, 127 },
    { &Kit_VoiceMuteFromMainMask, -1, -1, 15 },
    { &Kit_VoiceMuteFromFxMask, -1, -1, 15 },
};

// Does no range check: track must be 0 to 4, with 4 being the fx level.
const juce::Identifier& trackLevelId (int track)
{
    static const std::array<juce::Identifier, numLevels> table { Kit_TrackLevel1, Kit_TrackLevel2, Kit_TrackLevel3, Kit_TrackLevel4,
                                                                 Kit_TrackLevelFx };
    return table[static_cast<std::size_t> (track)];
}
} // namespace

Kit::Kit (VessikInterface* interface) : VessikDataObject (interface), fx (interface), cv (interface)
{
    for (auto& s : sounds)
        s.startThread (juce::Thread::Priority::high);
    fx.startThread (juce::Thread::Priority::high);
    cv.startThread (juce::Thread::Priority::high);

    addStringValue (Kit_Name, "NEW KIT");
    for (const auto& v : setupValues)
        addRangedParameter (*v.id, v.initial, { v.minimum, v.maximum }, -1, -1, 0, 0);
    for (int i = 0; i < numMacros; ++i)
        addTableParameter (*this, getPerformanceValueId (static_cast<std::uint64_t> (i)), firstMacroRow + i, true);
    // Default macro names are single letters counted up from A, so macro 2 starts as "C".
    for (int i = 0; i < numMacros; ++i)
        addStringValue (getPerformanceNameId (static_cast<std::uint64_t> (i)), std::string (1, static_cast<char> ('A' + i)));
    for (int i = 0; i < numMacros; ++i)
        addRangedParameter (getPerformanceBipolarId (static_cast<std::uint64_t> (i)), 0, { 0, 256 }, -1, -1, 0, 0);
    for (std::uint64_t i = 0; i < numMacros; ++i)
        for (std::uint64_t j = 0; j < numSlots; ++j)
        {
            // Destinations are held as the parameter number times 256, so the upper limit 32512
            // stands for number 127.
            addRangedParameter (getPerformanceDestinationId (i, j), 0, { 0, 32512 }, -1, -1, 0, 0);
            addRangedParameter (getPerformanceTrackId (i, j), 0, { 0, 5 }, -1, -1, 0, 0);
            addRangedParameter (getPerformanceDepthId (i, j), 16384, { 0, 65536 }, -1, -1, 0, 0);
        }
    for (int t = 0; t < numLevels; ++t)
        addTableParameter (*this, trackLevelId (t), trackLevelRow, true, t);

    // The sounds are default-constructed as array elements, so they get their track and interface
    // here, while fx and cv received the interface in the initialiser list.
    for (int t = 0; t < numSoundTracks; ++t)
    {
        sounds[static_cast<std::size_t> (t)].setTrackIndex (t);
        sounds[static_cast<std::size_t> (t)].setInterface (interface);
    }
}

Kit::~Kit()
{
    // The kit's own thread calls this object's send hooks: it ends before any of them goes.
    stopThread (5000);
    // The threads of the owned objects are ended here, before any member is destroyed, so none of
    // them runs while its neighbours are being torn down.
    cv.stopThread (5000);
    fx.stopThread (5000);
    for (auto& s : sounds)
        s.stopThread (5000);
}

bool Kit::transmitToMachine (const juce::Identifier& id, std::int32_t value)
{
    // Only indexed values such as the track levels have an index to report; the rest go out as
    // track 0.
    int track = 0;
    if (!getParameterIndex (id, track))
        track = 0;
    return queueController (TlAsync::dtKitParameter, 0, track, id, value);
}

// Sends an identifier again in the smallest unit the instrument accepts: alone if it has a
// parameter number, else with its macro's record, else with the kit setup.
bool Kit::resendToMachine (const juce::Identifier& id)
{
    if (hasParameterNumber (id))
    {
        // The number itself is not used; a failed lookup just stops the resend.
        int number = 0, value = 0;
        if (!getParameterNumber (id, number) || !getValue (id, value))
            return false;
        return transmitToMachine (id, value);
    }
    // There is no reverse lookup from identifier to macro, so every macro and slot is compared.
    // One changed slot resends the complete record of its macro.
    for (std::uint64_t i = 0; i < numMacros; ++i)
    {
        for (std::uint64_t j = 0; j < numSlots; ++j)
            if (id == getPerformanceDepthId (i, j) || id == getPerformanceDestinationId (i, j) || id == getPerformanceTrackId (i, j))
                return transmitPerformanceSetup (static_cast<int> (i));
        if (id == getPerformanceNameId (i) || id == getPerformanceBipolarId (i))
            return transmitPerformanceSetup (static_cast<int> (i));
    }
    // Reached by the name, poly and voice mute values, which belong to no macro.
    return transmitKitSetup();
}

// Fills one macro's record in host byte order. It returns false for a macro out of range or a
// value that cannot be read, and out may then be partly filled, so it must not be sent.
bool Kit::buildPerformanceSetup (int macro, perfParamStorage_v0_t& out) const
{
    // Clears the whole struct, so that bytes without an assigned value, padding included, go out
    // as zero.
    std::memset (&out, 0, sizeof out);
    if (macro < 0 || macro >= numMacros)
        return false;
    const auto i = static_cast<std::uint64_t> (macro);
    juce::String name;
    if (!getStringValue (getPerformanceNameId (i), name))
        return false;
    fillNameField (out.name, name.toUpperCase());

    int bipolar = 0, value = 0;
    if (!getValue (getPerformanceBipolarId (i), bipolar))
        return false;
    // Any switched-on value is "bipolar": the registered range reaches 256, whose low byte is 0.
    out.bipolar = bipolar != 0 ? 1 : 0;
    for (std::uint64_t j = 0; j < numSlots; ++j)
    {
        int destination = 0, depth = 0, track = 0;
        if (!getValue (getPerformanceDestinationId (i, j), destination) || !getValue (getPerformanceDepthId (i, j), depth) ||
            !getValue (getPerformanceTrackId (i, j), track))
            return false;
        auto& slot = out.destinations[j];
        slot.paramId = destinationField (destination);
        slot.depth = depthField (depth);
        slot.track = static_cast<std::int8_t> (track & 0xFF);
    }
    if (!getValue (getPerformanceValueId (i), value))
        return false;
    // Undoes the scaling of setFromKitStorage: a stored 100 is held as 25600, and 25600 / 256 is
    // 100 again. Any finer part of a host value is dropped.
    out.value = static_cast<std::uint8_t> (value / 256);
    return true;
}

// Builds in host order, then converts into a second, cleared struct that is the one sent. The
// macro number travels as the record's index, not inside it.
bool Kit::transmitPerformanceSetup (int macro)
{
    perfParamStorage_v0_t record;
    if (!buildPerformanceSetup (macro, record))
        return false;
    // Without a worker there is nobody to send the record, and the caller is told so by false.
    auto* w = worker();
    if (w == nullptr)
        return false;
    perfParamStorage_v0_t deviceOrder;
    std::memset (&deviceOrder, 0, sizeof deviceOrder);
    byteSwapNamedModulation (&record, &deviceOrder);
    return sendRecord (w, TlAsync::cmdWrite, TlAsync::dtPerformanceSetup, static_cast<std::uint16_t> (macro), &deviceOrder,
                       static_cast<int> (sizeof deviceOrder));
}

bool Kit::buildKitSetup (TlAsyncKitSetupData& out) const
{
    std::memset (&out, 0, sizeof out);
    juce::String name;
    if (!getStringValue (Kit_Name, name))
        return false;
    fillNameField (out.name, name.toUpperCase());
    // Must keep the order and length of setupValues, as the loop below pairs them by position and
    // runs to the end of that table; a row added there without a pointer here would read past this
    // array.
    std::int8_t* fields[] = { &out.polyGroup,           &out.polyMode,
                              &out.polyLayeringEnabled, &out.polyUnisonDetune,
                              &out.polyUnisonPanSpread, &out.voiceMuteFromMainMask,
                              &out.voiceMuteFromFxMask };
    // The low byte keeps negative settings intact: a voice mute of -1 is masked to 255 and becomes
    // -1 again as a signed byte.
    for (size_t k = 0; k < std::size (setupValues); ++k)
    {
        int v = 0;
        if (!getValue (*setupValues[k].id, v))
            return false;
        *fields[k] = static_cast<std::int8_t> (v & 0xFF);
    }
    return true;
}

bool Kit::transmitKitSetup()
{
    TlAsyncKitSetupData setup;
    if (!buildKitSetup (setup))
        return false;
    auto* w = worker();
    if (w == nullptr)
        return false;
    TlAsyncKitSetupData deviceOrder;
    copyNameAndFlags (&setup, &deviceOrder);
    return sendRecord (w, TlAsync::cmdWrite, TlAsync::dtKitSetup, 0, &deviceOrder, static_cast<int> (sizeof deviceOrder));
}

// Spreads a stored kit over the kit and its owned objects. The result is true even if a single
// value was refused, because the setters' results are not checked.
bool Kit::setFromKitStorage (const kit_t& record)
{
    setStringValueFromMachine (Kit_Name, nameFieldText (record.name));
    for (int t = 0; t < numLevels; ++t)
        setValueFromMachine (trackLevelId (t), record.trackLevel[t], false);
    for (int t = 0; t < numSoundTracks; ++t)
        sounds[static_cast<std::size_t> (t)].setFromSoundStorage (record.sounds[t]);

    // Same order as setupValues, which the loop below depends on.
    const std::int32_t setupFields[] = { record.polyGroup,           record.polyMode,
                                         record.polyLayeringEnabled, record.polyUnisonDetune,
                                         record.polyUnisonPanSpread, record.voiceMuteFromMainMask,
                                         record.voiceMuteFromFxMask };
    for (size_t k = 0; k < std::size (setupValues); ++k)
        setValueFromMachine (*setupValues[k].id, setupFields[k], false);

    for (int i = 0; i < numMacros; ++i)
    {
        const auto& perf = record.perfParams[i];
        // The stored byte is read as signed and scaled up by 256: 64 becomes 16384, and 255 counts
        // as -1 and becomes -256.
        setValueFromMachine (getPerformanceValueId (static_cast<std::uint64_t> (i)),
                             std::int32_t (static_cast<std::int8_t> (perf.value)) * 256, false);
        setPerformanceFromStorage (perf, i);
    }
    fx.setFromFxSetupStorage (record.fxSetup);
    cv.setFromCvSetupStorage (record.cvSetup);
    return true;
}

// Finds the owned object a macro slot points at, or null if the track number belongs to none. The
// pointer refers to a member and is valid only as long as the kit.
const MachineDataObject* Kit::slotTarget (int track) const
{
    if (track >= 0 && track < numSoundTracks)
        return &sounds[static_cast<std::size_t> (track)];
    if (track == Fx::trackNumber)
        return &fx;
    if (track == Cv::trackNumber)
        return &cv;
    return nullptr;
}

bool Kit::setPerformanceFromStorage (const perfParam_t& record, int macro)
{
    if (macro < 0 || macro >= numMacros)
        return false;
    const auto i = static_cast<std::uint64_t> (macro);
    setStringValueFromMachine (getPerformanceNameId (i), nameFieldText (record.name));
    setValueFromMachine (getPerformanceBipolarId (i), record.bipolar, false);
    for (std::uint64_t j = 0; j < numSlots; ++j)
    {
        const auto& slot = record.destinations[j];
        // Slot numbers are stored unscaled and checked in that form; the multiplication by 256
        // comes after the check.
        int destination = slot.paramId;
        // Only a parameter that takes macro modulation may be a destination. The target's lookups
        // take its own mutex; the kit's is not held meanwhile.
        if (const auto* target = slotTarget (static_cast<std::uint8_t> (slot.track)))
        {
            const auto id = target->findIdByModulationDestination (destination);
            if ((target->getParameterFlags (id) & macroDestinationFlag) == 0)
                destination = noDestination;
        }
        // A rejected destination is stored as 96 * 256, which is 24576, so the slot stays present
        // but points at "None".
        setValueFromMachine (getPerformanceDestinationId (i, j), destination * 256, false);
        setValueFromMachine (getPerformanceTrackId (i, j), slot.track, false);
        setValueFromMachine (getPerformanceDepthId (i, j), depthValue (slot.depth), false);
    }
    return true;
}

// Appends the sound's name for sound tracks only; other tracks, or a name that cannot be read,
// give the bare track name.
juce::String Kit::getTrackAndSoundName (int track) const
{
    juce::String text = getTrackName (track);
    if (track >= 0 && track < numSoundTracks)
    {
        juce::String soundName;
        if (sounds[static_cast<std::size_t> (track)].getStringValue (Sound_Name, soundName))
            text << " - " << soundName;
    }
    return text;
}

} // namespace Vessik
