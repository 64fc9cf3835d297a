/*
 * Applies host commands and local edits to an in-memory preset, settings and slot table, then
 * rebuilds the affected object in the inherited instrument so that later reads see the change.
 * State changes happen under the inherited lock, and the methods ending in Locked expect it to be
 * held already. Commands queue their notifications for the caller, while a turned knob sends its
 * own after releasing that lock. The private data stream runs beside all this with its own lock,
 * turning a frame count into whole records and carrying the fraction over.
 */
#include "sim_ardelon_device/ArdelonDevice.h"

#include "zandorix/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace SimArdelon
{
namespace
{
constexpr std::uint8_t kWrite = 0x10;
constexpr std::uint8_t kRemove = 0x42;
constexpr std::uint8_t kLoad = 0x43;
constexpr std::uint8_t kSave = 0x44;
// As the argument of a load this stands for slotIndex. Save and remove compare the argument with
// numSlots and so refuse it.
constexpr std::uint16_t kCurrentSlot = 0xFFFF;

// Object ids of the preset values, by storage index (0 where a value has none).
constexpr std::uint16_t presetObjectIds[numPresetValues] = { 0,  20, 21, 22, 23, 24, 0,  0,  0,  0,  25, 26, 27, 28, 53, 29,
                                                             30, 33, 34, 35, 31, 36, 37, 39, 40, 38, 43, 44, 45, 32, 46, 47,
                                                             49, 50, 48, 41, 42, 51, 52, 80, 81, 82, 83, 84, 85, 86, 87 };

// The preset a new instrument holds, by storage index: every value its parameter's default, inside
// the range the editor accepts, the modulation destinations naming real targets (circuit, drive, wet
// level, dry/wet mix, volume; the gate; the equalizer; the filter; the envelope follower, the LFO and
// the control inputs).
Preset initialPreset()
{
    // Each value is a multiple of 256, so the low byte is 0: 32512 is 127 * 256 and 16384 is 64 *
    // 256.
    static constexpr std::int16_t values[numPresetValues] = {
        0,    0,     16384, 32512, 32512, 25600, 2048,  16384, 16384, 16384, 16384, 16384, 256,   32512, 16384, 0,
        0,    32512, 0,     16384, 16384, 0,     32512, 512,   16384, 21504, 0,     24576, 768,   16384, 16384, 0,
        1024, 16384, 0,     3840,  16384, 3584,  16384, 3328,  16384, 7424,  16384, 1024,  16384, 5120,  16384,
    };
    Preset p;
    p.name = "INIT";
    std::copy (std::begin (values), std::end (values), p.value.begin());
    return p;
}

// Starts from the fallback and overwrites what the record carries, so a value absent from this
// version keeps the fallback's. A record shorter than its version needs changes nothing at all.
Preset presetFromRecord (const Bytes& r, std::uint32_t version, const Preset& fallback)
{
    Preset p = fallback;
    if (r.size() < presetRecordSize (version))
        return p;
    // The name field is 32 bytes from offset 16. The length is bounded because a name of 32
    // characters has no NUL after it.
    p.name.assign (reinterpret_cast<const char*> (r.data() + 16), strnlen (reinterpret_cast<const char*> (r.data() + 16), 32));
    for (std::size_t i = 1; i < numPresetValues; ++i)
    {
        // A negative position means this version has no such value.
        const int at = presetPosition (version, i);
        if (at < 0)
            continue;
        // In version 0 the position is a byte offset from the start of the record and the signed
        // byte becomes the high byte: 0x40 gives 16384, 0xFF gives -256. In later versions it
        // counts words from offset 48, so position 3 reads bytes 54 and 55.
        p.value[i] = version == 0 ? static_cast<std::int16_t> (static_cast<std::int8_t> (r[static_cast<std::size_t> (at)]) * 256)
                                  : static_cast<std::int16_t> (Zandorix::readBe16 (r.data() + 48 + 2 * static_cast<std::size_t> (at)));
    }
    return p;
}

// A settings value by object id; false for an object id the settings do not have.
bool setSettingsValue (Settings& s, std::uint16_t objectId, std::uint16_t value)
{
    // Byte settings take the low byte alone, as a signed number: 0x0105 stores 5 and 0x00FF stores
    // -1.
    const auto b = static_cast<std::int8_t> (value);
    const auto w = static_cast<std::int16_t> (value);
    // The position in this table is the object id minus 100, so the order must not change. The
    // second entry merely fills the place of 101, which is handled before the table is used.
    std::int8_t* bytes[] = { &s.activeAtStart,
                             &s.turboSpeed /* 101 is the tempo */,
                             &s.presetSlot,
                             &s.inputLevel,
                             &s.gateMode,
                             &s.analogIoMode,
                             &s.knobMode,
                             &s.turboSpeed,
                             &s.midiChannel,
                             &s.midiOutPortCfg,
                             &s.midiThruPortCfg,
                             &s.midiInputFilter,
                             &s.midiOutputFilter,
                             &s.midiEncoderOutputType,
                             &s.midiSyncIn,
                             &s.midiSyncOut,
                             &s.midiProgramChangeIn,
                             &s.midiProgramChangeOut,
                             &s.midiParamInputEnabled,
                             &s.noteInputEnabled,
                             &s.midiEncoderOutputConf };
    // 101 has to be tested before the range 100 to 120 that contains it, since the tempo takes all
    // 16 bits. The two control arrays follow with eight ids apiece: 130 is controlB[1].
    if (objectId == 101)
        s.tempo = value;
    else if (objectId >= 100 && objectId <= 120)
        *bytes[objectId - 100] = b;
    else if (objectId >= 121 && objectId <= 128)
        s.controlA[objectId - 121u] = w;
    else if (objectId >= 129 && objectId <= 136)
        s.controlB[objectId - 129u] = w;
    else if (objectId == 137)
        s.usbMode = b;
    else if (objectId == 138)
        s.usbToMain = b;
    else if (objectId == 139)
        s.fxOnUsbAudio = b;
    else if (objectId == 140)
        s.adc2Gain = b;
    else if (objectId == 200)
        s.active = b;
    else if (objectId == 201)
        s.fxActiveOnChannels = b;
    else
        return false;
    return true;
}
} // namespace

// The three objects are published before the constructor returns, the preset as version 3 and the
// settings as version 2, with a list of empty names.
ArdelonDevice::ArdelonDevice (Sender sender) : DataPortDevice (0, 0, std::move (sender))
{
    current = initialPreset();
    const std::lock_guard<std::mutex> l (lock);
    publishPresetLocked();
    publishSettingsLocked();
    publishListLocked();
}

// Encodes the current preset anew in the current version. Whoever changes either one must call
// this afterwards, or readers keep getting the earlier record.
void ArdelonDevice::publishPresetLocked() { instrument.setObject (presetType, 0, SimArdelon::presetRecord (current, version)); }

void ArdelonDevice::publishSettingsLocked() { instrument.setObject (settingsType, 0, settingsRecord (globals, settingsVersion)); }

// An empty slot contributes an empty name instead of being skipped, so the position in the list
// stays equal to the slot number.
void ArdelonDevice::publishListLocked()
{
    std::array<std::string, numSlots> names;
    for (std::size_t i = 0; i < numSlots; ++i)
        names[i] = slots[i] ? slots[i]->name : std::string();
    instrument.setObject (presetListType, 0, presetList (names));
}

// The version stays in force for later edits and loads too, until a preset write over the port
// sets it back to 3. No notification is sent from here.
void ArdelonDevice::setCurrentPreset (const Preset& preset, std::uint32_t v)
{
    const std::lock_guard<std::mutex> l (lock);
    current = preset;
    version = v;
    publishPresetLocked();
}

Preset ArdelonDevice::currentPreset() const
{
    const std::lock_guard<std::mutex> l (lock);
    return current;
}

std::uint32_t ArdelonDevice::currentVersion() const
{
    const std::lock_guard<std::mutex> l (lock);
    return version;
}

void ArdelonDevice::setSettings (const Settings& s, std::uint32_t v)
{
    const std::lock_guard<std::mutex> l (lock);
    globals = s;
    settingsVersion = v;
    publishSettingsLocked();
}

Settings ArdelonDevice::settings() const
{
    const std::lock_guard<std::mutex> l (lock);
    return globals;
}

// An index outside the table is ignored. The current slot and the current preset stay as they are,
// and no notification goes out.
void ArdelonDevice::storeSlot (int index, const Preset& preset)
{
    if (index < 0 || index >= static_cast<int> (numSlots))
        return;
    const std::lock_guard<std::mutex> l (lock);
    slots[static_cast<std::size_t> (index)] = preset;
    publishListLocked();
}

// An index out of range and an empty slot give the same empty result.
std::optional<Preset> ArdelonDevice::slot (int index) const
{
    if (index < 0 || index >= static_cast<int> (numSlots))
        return std::nullopt;
    const std::lock_guard<std::mutex> l (lock);
    return slots[static_cast<std::size_t> (index)];
}

// Starts at 0 and moves on a save or on a load that finds a preset. Storing through storeSlot or
// removing a slot leaves it alone.
int ArdelonDevice::currentSlot() const
{
    const std::lock_guard<std::mutex> l (lock);
    return slotIndex;
}

// Returns a copy in order of arrival. Changes made with turnKnob are not in it, since the list is
// filled by the realtime branch of applyOwnCommandLocked.
std::vector<RealtimeChange> ArdelonDevice::realtimeChanges() const
{
    const std::lock_guard<std::mutex> l (lock);
    return changes;
}

bool ArdelonDevice::applyValueLocked (std::uint8_t dataType, std::uint16_t objectId, std::uint16_t value)
{
    if (dataType == presetValue)
    {
        // Several values have no object id and hold 0 in the table, so id 0 must never match. Id
        // 25, for example, is found at index 10.
        for (std::size_t i = 1; i < numPresetValues; ++i)
            if (presetObjectIds[i] == objectId && objectId != 0)
            {
                current.value[i] = static_cast<std::int16_t> (value);
                publishPresetLocked();
                return true;
            }
        return false;
    }
    // An id the settings do not have leaves them unpublished and gives false.
    if (dataType == settingsValue && setSettingsValue (globals, objectId, value))
    {
        publishSettingsLocked();
        return true;
    }
    return false;
}

void ArdelonDevice::turnKnob (std::uint8_t dataType, std::uint16_t objectId, std::uint16_t value)
{
    // The port mutex is taken before the state lock and held to the end, so no other holder of it
    // can come between the change and its notification.
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    {
        // This scope releases the state lock before the notification is sent. That lock is not
        // recursive, so a send that led back to a getter on the same thread would block.
        const std::lock_guard<std::mutex> l (lock);
        applyValueLocked (dataType, objectId, value);
    }
    instrument.emitNotification (dataType, 0, 0, objectId, value);
}

void ArdelonDevice::turnKnob (std::uint8_t dataType, std::uint16_t, std::uint16_t objectId, std::uint16_t value)
{
    turnKnob (dataType, objectId, value);
}

// Runs with the state lock held, so it uses the Locked helpers and puts notifications into out
// instead of sending them. A true result does not imply a change: realtime items with unknown ids
// and loads of empty slots give it as well.
bool ArdelonDevice::applyOwnCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out)
{
    // The low four bits alone select the realtime branch, so 0x30 goes there and 0x31 goes to the
    // commands below.
    if ((t.channelByte & 0x0F) == 0)
    {
        // Realtime items: words (0, object id, value).
        if (t.command == kWrite && (t.dataType == presetValue || t.dataType == settingsValue))
            for (std::size_t at = 0; at + 6 <= t.payload.size(); at += 6)
            {
                // Items are 6 bytes each and an incomplete one at the end is left out: a payload
                // of 14 bytes gives the items at 0 and 6.
                const auto objectId = Zandorix::readBe16 (t.payload.data() + at + 2);
                const auto value = Zandorix::readBe16 (t.payload.data() + at + 4);
                // Recorded before it is applied, so the list also shows items whose object id
                // matches nothing.
                changes.push_back ({ t.dataType, objectId, value });
                applyValueLocked (t.dataType, objectId, value);
            }
        return true;
    }
    switch (t.command)
    {
        case kWrite:
            // The 142 bytes are the 48 in front of the values and 47 words. Any other length falls
            // through to the false below.
            if (t.dataType == presetType && t.payload.size() == 142)
            {
                // The preset so far serves as the fallback, and the version moves to 3 with it so
                // that the next read has the layout just written.
                current = presetFromRecord (t.payload, 3, current);
                version = 3;
                publishPresetLocked();
                return true;
            }
            // This renames the current preset alone. The stored slot and the list keep the old
            // name until a save.
            if (t.dataType == presetName && t.payload.size() == 32)
            {
                current.name.assign (reinterpret_cast<const char*> (t.payload.data()),
                                     strnlen (reinterpret_cast<const char*> (t.payload.data()), 32));
                publishPresetLocked();
                return true;
            }
            return false;
        case kSave:
            if (t.dataType != presetType || t.argument >= numSlots)
                return false;
            // The slot gets a copy, so later edits do not reach it. Making it the current slot
            // lets a following load with 0xFFFF return to this state.
            slots[t.argument] = current;
            slotIndex = t.argument;
            publishListLocked();
            out.push_back ({ presetListType, 0, 0 });
            return true;
        case kLoad:
        {
            if (t.dataType != presetType)
                return false;
            // With 0xFFFF the edits made since the last save or load are dropped in favour of the
            // stored preset.
            const int from = t.argument == kCurrentSlot ? slotIndex : t.argument;
            if (from < 0 || from >= static_cast<int> (numSlots) || !slots[static_cast<std::size_t> (from)])
                return true; // nothing stored there: the preset stays
            // The version is not touched, so the loaded preset is answered in the one already in
            // force.
            current = *slots[static_cast<std::size_t> (from)];
            slotIndex = from;
            publishPresetLocked();
            out.push_back ({ presetType, 0, 0 });
            return true;
        }
        case kRemove:
            if (t.dataType != presetType || t.argument >= numSlots)
                return false;
            // The current preset and slotIndex stay, so a load with 0xFFFF after removing the
            // current slot finds nothing and changes nothing. Removing an empty slot still queues
            // the notification.
            slots[t.argument].reset();
            publishListLocked();
            out.push_back ({ presetListType, 0, 0 });
            return true;
        default: return false;
    }
}

std::vector<std::uint8_t> privateDataRecord (const PrivateDataScript& script, std::uint32_t counter)
{
    // Bytes that are not set below stay 0: those of unused modulation entries and 50 to 78.
    std::vector<std::uint8_t> r (80, 0);
    r[0] = 0xE0;
    Zandorix::writeBe32 (&r[1], counter);
    const std::int16_t words[] = { script.follower, script.envelope,    script.lfoOutput,   script.lfoPosition, script.status13,
                                   script.status15, script.controls[0], script.controls[1], script.controls[2], script.controls[3] };
    // Ten words fill bytes 5 to 24. The first control is word 6 and so stands at 17.
    for (std::size_t i = 0; i < 10; ++i)
        Zandorix::writeBe16 (&r[5 + 2 * i], static_cast<std::uint16_t> (words[i]));
    r[25] = script.flags;
    // Each entry takes 3 bytes, so entry 2 has its destination at 32 and its offset at 33 and 34.
    // Entries after the eighth are dropped, which keeps the last one ending at 49.
    for (std::size_t i = 0; i < script.modulation.size() && i < 8; ++i)
    {
        r[26 + 3 * i] = script.modulation[i].first;
        Zandorix::writeBe16 (&r[27 + 3 * i], static_cast<std::uint16_t> (script.modulation[i].second));
    }
    r[79] = 0xEF;
    return r;
}

void ArdelonDevice::setPrivateDataScript (const PrivateDataScript& script)
{
    // The fraction of a record still due is discarded, but recordsSent runs on, so the counter in
    // the stream does not restart with a new script.
    const std::lock_guard<std::mutex> l (streamLock);
    stream = script;
    recordsDue = 0.0;
}

PrivateDataScript ArdelonDevice::privateDataScript() const
{
    const std::lock_guard<std::mutex> l (streamLock);
    return stream;
}

std::uint32_t ArdelonDevice::privateRecordsSent() const
{
    const std::lock_guard<std::mutex> l (streamLock);
    return recordsSent;
}

void ArdelonDevice::streamPrivateData (std::size_t frames, Bytes& out)
{
    const std::lock_guard<std::mutex> l (streamLock);
    // Written as a negated comparison so that a rate that is not a number stops here too, along
    // with zero and negative ones.
    if (!stream.enabled || !(stream.recordsPerSecond > 0.0))
        return;
    // At 1500 records a second, 48 frames make 1.5 records: one goes out, 0.5 is kept, and the
    // next 48 frames bring two. The cap of 2400 equals one record per 20 frames.
    recordsDue += static_cast<double> (frames) * std::min (stream.recordsPerSecond, 2400.0) / 48000.0; // the side area's room
    while (recordsDue >= 1.0)
    {
        recordsDue -= 1.0;
        // Counted before the record is built, so the first one carries 1. With garbageEvery at 3,
        // the extra bytes precede records 3, 6 and 9.
        ++recordsSent;
        if (stream.garbageEvery != 0 && recordsSent % stream.garbageEvery == 0)
            out.insert (out.end(), { 0x11, 0xEF, 0x7F });
        const auto record = privateDataRecord (stream, recordsSent);
        out.insert (out.end(), record.begin(), record.end());
    }
}

} // namespace SimArdelon
