/*
 * Simulates a synthesizer behind a data port: a working kit, sound setups and project settings are
 * the state, and the records that reads are answered with are derived from them. Editor
 * transactions enter through applyOwnCommandLocked(), while turnKnob() and replaceRecord() stand
 * for changes made on the instrument. Either way the working state changes first, then
 * publishLocked() rebuilds the served records, applying any chosen record version or answer fault
 * to the copies only. Methods ending in Locked expect lock to be held already; where portMutex is
 * needed too, it is taken before lock.
 */
#include "sim_faltrum_device/FaltrumDevice.h"

#include "zandorix/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace SimFaltrum
{
namespace
{
constexpr std::uint8_t kWrite = 0x10;
constexpr std::uint8_t kRead = 0x20;
// The sounds lie back to back in the kit, so this size is also the stride from one track to the
// next.
constexpr std::size_t kSoundSize = 302;
constexpr int kPoolSlots = 128;

// Stores the high byte first. The access through at() throws when the offset is past the end, so a
// record never grows or gets written outside its bounds here.
void putBe16 (Bytes& b, std::size_t at, std::uint16_t v)
{
    b.at (at) = std::uint8_t (v >> 8);
    b.at (at + 1) = std::uint8_t (v);
}

// Works on its own copy of the record, so the damage reaches what is served and not the working
// state. The faults none and never leave the bytes alone; never takes effect in preparePacket()
// instead.
Bytes withFault (Bytes record, std::uint8_t dataType, AnswerFault fault, std::uint32_t amount)
{
    switch (fault)
    {
        // The cut is limited to the record's size, since the unsigned subtraction would otherwise
        // wrap to a huge length. A sound of 302 bytes cut by 100 keeps 202, and one cut by 400
        // ends up empty.
        case AnswerFault::shortBy: record.resize (record.size() - std::min<std::size_t> (amount, record.size())); break;
        case AnswerFault::longBy: record.resize (record.size() + amount, 0x5A); break;
        case AnswerFault::versionWord:
        {
            // A track sound has its version word at byte 4, the other records at byte 0. The
            // amount is written as that word, high byte first, and a record too short to hold it
            // stays as it is.
            const std::size_t at = dataType == trackSound ? 4 : 0;
            if (record.size() >= at + 4)
                for (int i = 0; i < 4; ++i)
                    record[at + std::size_t (i)] = std::uint8_t (amount >> (24 - 8 * i));
            break;
        }
        case AnswerFault::none:
        case AnswerFault::never: break;
    }
    return record;
}

// Where realtime values live. Object ids by parameter number, as runs {first id, last id, first
// number} of the parameter table's sound and effect rows.
struct IdRun
{
    std::uint16_t firstId, lastId;
    int firstNumber;
};
// Example: id 78 falls in the run { 77, 78, 69 } and gives number 69 + (78 - 77) = 70, which
// soundNumberOfSlot() places in slot 66.
constexpr IdRun kSoundIds[] = { { 80, 87, 1 },    { 212, 219, 9 },  { 157, 164, 17 }, { 165, 165, 25 }, { 173, 180, 27 },
                                { 181, 183, 35 }, { 185, 187, 38 }, { 204, 211, 42 }, { 166, 169, 50 }, { 62, 62, 54 },
                                { 60, 61, 55 },   { 67, 67, 57 },   { 63, 66, 58 },   { 68, 69, 62 },   { 71, 75, 64 },
                                { 77, 78, 69 },   { 189, 191, 71 }, { 195, 195, 74 }, { 48, 48, 75 },   { 49, 49, 76 } };
// These numbers belong to the effect rows and overlap the sound numbers, so a result from this
// table only makes sense together with fxNumberOfSlot(). Id 156 gives 42 + 5 = 47, found in slot
// 24.
constexpr IdRun kFxIds[] = { { 196, 202, 17 }, { 90, 97, 24 },   { 100, 106, 32 }, { 148, 148, 39 },
                             { 150, 150, 40 }, { 149, 149, 41 }, { 151, 156, 42 } };

// Returns 0 for an id outside every run. No run starts below number 1, so 0 cannot be mistaken for
// a parameter, and slotOf() turns it into -1.
int numberOf (const IdRun* runs, std::size_t count, std::uint16_t objectId)
{
    for (std::size_t i = 0; i < count; ++i)
        if (objectId >= runs[i].firstId && objectId <= runs[i].lastId)
            return runs[i].firstNumber + (objectId - runs[i].firstId);
    return 0;
}

// The parameter number a record slot holds (0: none).
int soundNumberOfSlot (int slot)
{
    // Two groups interleave here: odd slots hold numbers 1 to 8 and even slots 9 to 16, so slot 2
    // holds number 9 and slot 3 number 2.
    static constexpr std::uint8_t lfo[17] = { 0, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 8, 16 };
    if (slot < 17)
        return lfo[slot];
    if (slot < 50)
        return slot;
    if (slot < 71)
        return slot + 4; // filter and amp
    // Slots 71 and 72 hold their two numbers in swapped order, 76 before 75, so the plain offset
    // of the range above does not reach them.
    if (slot < 73)
        return slot == 71 ? 76 : 75;
    // Slots 73 to 76 give numbers 50 to 53, the gap left between slot 49 and the filter numbers
    // that start at 54.
    return slot - 23; // ratio offsets
}

int fxNumberOfSlot (int slot)
{
    // Numbers held by slots 24 to 32, which follow no common offset: slot 24 holds 47 and slot 26
    // holds 41.
    static constexpr std::uint8_t master[9] = { 47, 39, 41, 40, 42, 43, 44, 45, 46 };
    if (slot >= 1 && slot <= 7)
        return slot + 16;
    if (slot >= 9 && slot <= 23)
        return slot + 15;
    // Slots 0 and 8 lie outside the three ranges and hold no parameter, so they give 0.
    return slot >= 24 && slot <= 32 ? master[slot - 24] : 0;
}

/** The slot holding a parameter number, -1 when none does. */
int slotOf (int (*numberOfSlot) (int), int slots, int number)
{
    // Inverts a slot function by trying each slot, which keeps one mapping as the source for both
    // directions. Slot 0 is left out because it holds no parameter, and number 0 skips the loop,
    // as it would otherwise match an unused slot such as effect slot 8.
    for (int slot = 1; number != 0 && slot < slots; ++slot)
        if (numberOfSlot (slot) == number)
            return slot;
    return -1;
}

// Slot values are 16 bits wide from here on, so sound slot 66 sits at byte 28 + 2 * 66 = 160 of
// the sound.
constexpr std::size_t kSoundSlotsAt = 28;
constexpr std::size_t kFxSlotsAt = 4;
constexpr std::size_t kSettingsActiveTrack = 7;
constexpr std::size_t kSettingsMuteMask = 12;
constexpr std::size_t kSettingsSoloMask = 14;
constexpr std::uint16_t kTrackLevelId = 10, kMuteId = 9, kSoloId = 8, kActiveTrackId = 15;

std::string nameField (const Bytes& b, std::size_t at)
{
    // A record that cannot hold the whole field gives an empty name. A name filling all 16 bytes
    // has no terminator, which is why strnlen bounds the length below.
    if (at + 16 > b.size())
        return {};
    const auto* p = reinterpret_cast<const char*> (b.data() + at);
    return std::string (p, strnlen (p, 16));
}
} // namespace

// Gives each track a level of its own, 4000 for track 0 and 7000 for track 3, so a mixed-up track
// shows in the value.
int FaltrumDevice::initialTrackLevel (int track) { return 4000 + 1000 * track; }

std::string FaltrumDevice::initialSoundName (int track) { return "SIM SOUND " + std::to_string (track + 1); }

FaltrumDevice::FaltrumDevice (Sender sender) : DataPortDevice (kNumTracks, kNumBanks, std::move (sender))
{
    setTotalRecallCodes (totalRecallStateNotice, totalRecallSessionNotice);
    const std::lock_guard<std::mutex> l (lock);
    fillLocked();
}

// Rebuilds the kit, setups and settings, dropping earlier edits to them. Pool and library sounds,
// logged values, faults and served versions stay as they were.
void FaltrumDevice::serveProject (Project chosen)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    const std::lock_guard<std::mutex> l (lock);
    project = chosen;
    fillLocked();
}

// Fills the working state from the chosen project, then publishes once at the end. The pattern
// project takes its bytes from makeRecord(), but names, track levels and setup track numbers are
// overwritten in both cases, so these are the same whichever project is served.
void FaltrumDevice::fillLocked()
{
    const bool initial = project == Project::initial;
    workingKit = initial ? defaultKit (initialKitName) : makeRecord (Kind::kit, 7, Order::device);
    putName (workingKit, 4, initialKitName);
    for (int t = 0; t < kNumTracks; ++t)
        putBe16 (workingKit, 20 + 2 * std::size_t (t), std::uint16_t (initialTrackLevel (t)));
    // The setups are appended in track order, so the list must start empty for the index to equal
    // the track.
    setups.clear();
    for (int t = 0; t < kNumTracks; ++t)
    {
        // The name goes into the sound before the setup is made from it, and the renamed sound is
        // stored back because soundOfKitLocked() returns a copy.
        auto sound = soundOfKitLocked (t);
        putName (sound, soundNameOffset, initialSoundName (t));
        setSoundOfKitLocked (t, sound);
        auto setup = initial ? soundSetupOf (t, sound) : makeRecord (Kind::soundSetup, 0, Order::device);
        putBe16 (setup, 0, std::uint16_t (t));
        putName (setup, 6, initialSoundName (t));
        setups.push_back (std::move (setup));
    }
    settings = initial ? defaultProjectSettings() : makeRecord (Kind::projectSettings, 5, Order::device);
    publishLocked();
}

// Puts a renamed copy of track 0's sound in pool slot 0 and one of track 1's in library position
// 0. The kit keeps its own names, and no notification is queued. Map and listing are set together:
// cmdLoad takes the sound from the map, while a reader sees the listing entry.
void FaltrumDevice::storeSoundsAtSlotZero (const std::string& poolName, const std::string& libraryName)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    const std::lock_guard<std::mutex> l (lock);
    auto pool = soundOfKitLocked (0);
    putName (pool, soundNameOffset, poolName);
    poolSounds[0] = pool;
    setPoolEntryLocked (0, &pool);
    auto library = soundOfKitLocked (1);
    putName (library, soundNameOffset, libraryName);
    librarySounds[0] = library;
    setLibraryEntryLocked (0, &library);
}

// Cuts the track's sound out of the kit by the version 7 layout, which the working kit keeps even
// while another version is served. Track 3 starts 906 bytes after the first sound. The track is
// not checked here, so callers must pass one below kNumTracks.
Bytes FaltrumDevice::soundOfKitLocked (int track) const
{
    const auto c = kitContents (7);
    const auto from = workingKit.begin() + long (c.soundsAt + std::size_t (track) * kSoundSize);
    return Bytes (from, from + long (kSoundSize));
}

void FaltrumDevice::setSoundOfKitLocked (int track, const Bytes& sound)
{
    // A sound of another size is dropped, since copying a longer one would run into the next
    // track's sound.
    if (sound.size() != kSoundSize)
        return;
    const auto c = kitContents (7);
    std::copy (sound.begin(), sound.end(), workingKit.begin() + long (c.soundsAt + std::size_t (track) * kSoundSize));
}

// Returns the record as published, with any served version or fault applied; kit() returns the
// working copy without them.
Bytes FaltrumDevice::servedRecord (std::uint8_t dataType, std::uint16_t argument) const
{
    const std::lock_guard<std::mutex> l (lock);
    return instrument.object (dataType, argument);
}

void FaltrumDevice::publishLocked()
{
    const auto c = kitContents (7);
    auto part = [this] (std::size_t at, std::size_t size)
    { return Bytes (workingKit.begin() + long (at), workingKit.begin() + long (at + size)); };
    auto publish = [this] (std::uint8_t dataType, std::uint16_t argument, Bytes record)
    {
        // A served version replaces the working record altogether, so edits to that type do not
        // show while it is set. The fault is applied afterwards and therefore damages the
        // replacement: a 283 byte sound cut by 100 is served with 183 bytes.
        if (const auto v = servedVersions.find (dataType); v != servedVersions.end())
            record = v->second;
        if (const auto f = faults.find (dataType); f != faults.end())
            record = withFault (std::move (record), dataType, f->second.fault, f->second.amount);
        instrument.setObject (dataType, argument, std::move (record));
    };
    publish (kitRecord, 0, workingKit);
    // Versions and faults are looked up by data type alone, so one setting covers the sounds of
    // all tracks.
    for (int t = 0; t < kNumTracks; ++t)
    {
        publish (trackSound, std::uint16_t (t), soundOfKitLocked (t));
        publish (soundSetup, std::uint16_t (t), setups[std::size_t (t)]);
    }
    publish (fxSetupRecord, 8, part (c.fxAt, 108));
    publish (voiceConfig, 0, part (c.voiceAt, 21));
    publish (settingsRecord, 0, settings);
}

Bytes FaltrumDevice::kit() const
{
    const std::lock_guard<std::mutex> l (lock);
    return workingKit;
}

std::vector<RealtimeValue> FaltrumDevice::realtimeValues() const
{
    const std::lock_guard<std::mutex> l (lock);
    return received;
}

// Values are 16 bits unsigned, so -1 is free to mean that none has been seen for this key. Values
// that found no place in a record are returned too.
int FaltrumDevice::currentValue (std::uint8_t dataType, std::uint16_t track, std::uint16_t objectId) const
{
    const std::lock_guard<std::mutex> l (lock);
    const auto it = values.find ({ dataType, track, objectId });
    return it != values.end() ? int (it->second) : -1;
}

std::vector<std::pair<std::uint8_t, std::uint32_t>> FaltrumDevice::totalRecallRequests() const
{
    const std::lock_guard<std::mutex> l (lock);
    return recallRequests;
}

// Changes the record like an editor's write, but leaves the received log alone, which holds editor
// values only. The notification goes out even when no record holds the value.
void FaltrumDevice::turnKnob (std::uint8_t dataType, std::uint16_t index, std::uint16_t objectId, std::uint16_t value)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    {
        // The inner scope frees lock before the notification is sent, so the new record is already
        // published by then. A listener calling servedRecord() would block on this non-recursive
        // mutex if it were still held.
        const std::lock_guard<std::mutex> l (lock);
        if (applyRealtimeLocked ({ dataType, index, objectId, value }))
            publishLocked();
    }
    instrument.emitNotification (dataType, 0, index, objectId, value);
}

void FaltrumDevice::replaceRecord (std::uint8_t dataType, std::uint16_t argument, Bytes record, bool notify)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    {
        const std::lock_guard<std::mutex> l (lock);
        const auto c = kitContents (7);
        switch (dataType)
        {
            case kitRecord:
                // Cut or padded with zeros to the working size, so the fixed offsets of the
                // sounds, effects and voice part stay inside the kit.
                record.resize (workingKit.size(), 0);
                workingKit = std::move (record);
                break;
            case trackSound:
                if (argument < kNumTracks)
                    setSoundOfKitLocked (argument, record);
                break;
            case soundSetup:
                if (argument < kNumTracks && record.size() == setups[argument].size())
                    setups[argument] = std::move (record);
                break;
            case fxSetupRecord:
                if (record.size() == 108)
                    std::copy (record.begin(), record.end(), workingKit.begin() + long (c.fxAt));
                break;
            case voiceConfig:
                if (record.size() == 21)
                    std::copy (record.begin(), record.end(), workingKit.begin() + long (c.voiceAt));
                break;
            case settingsRecord: settings = std::move (record); break;
            // An unknown type leaves the method here, so it is neither published nor notified.
            default: return;
        }
        publishLocked();
    }
    // A changed effect setup is announced under its own notice code; the other types are announced
    // under their record type.
    if (notify)
        instrument.emitNotification (dataType == fxSetupRecord ? std::uint8_t (fxSetupNotice) : dataType, 0, argument, 0, 0);
}

// Holds one fault per data type, the latest replacing the one before. Publishing at once means the
// next read already gets the damaged record, and clearing a fault brings back the intact one.
void FaltrumDevice::setAnswerFault (std::uint8_t dataType, AnswerFault fault, std::uint32_t amount)
{
    const std::lock_guard<std::mutex> l (lock);
    if (fault == AnswerFault::none)
        faults.erase (dataType);
    else
        faults[dataType] = { fault, amount };
    publishLocked();
}

bool FaltrumDevice::serveVersion (std::uint8_t dataType, std::uint32_t version)
{
    // Types other than the kit and the track sound fall to fxSetup here, so the type has to be
    // checked again below. A record size of 0 marks a version that does not exist for the kind,
    // and the call then changes nothing.
    const Kind kind = dataType == kitRecord ? Kind::kit : dataType == trackSound ? Kind::sound : Kind::fxSetup;
    if ((dataType != kitRecord && dataType != trackSound && dataType != fxSetupRecord) || recordSize (kind, version) == 0)
        return false;
    const std::lock_guard<std::mutex> l (lock);
    servedVersions[dataType] = makeRecord (kind, version, Order::device);
    publishLocked();
    return true;
}

void FaltrumDevice::preparePacket (const std::uint8_t* packet, std::size_t length)
{
    // Bytes 14 and 15 hold the command and the data type, so a packet under 16 bytes must be
    // turned away before they are read.
    if (length < 16 || (packet[0] & 0x07) == 0 || packet[14] != kRead)
        return;
    const std::lock_guard<std::mutex> l (lock);
    // One silence is queued for each matching read, so reads of other types are still answered.
    if (const auto f = faults.find (packet[15]); f != faults.end() && f->second.fault == AnswerFault::never)
        instrument.queueReadFault (TlSim::ReadFault::silence);
}

// Returns true when a working record was written, which tells the caller to publish. Publishing is
// left to the caller so that many values in one transaction cost one rebuild.
bool FaltrumDevice::applyRealtimeLocked (const RealtimeValue& v)
{
    // Stored before the lookup, so currentValue() also knows values that no record here holds.
    values[{ v.dataType, v.track, v.objectId }] = v.value;
    auto setBit = [&] (std::size_t at, bool on)
    {
        // Changes one bit and keeps the other tracks' bits. Track 6 switched on sets 0x0040; the
        // caller has already limited the track to 0 to 7.
        const auto mask = Zandorix::readBe16 (settings.data() + at);
        putBe16 (settings, at, std::uint16_t (on ? mask | (1u << v.track) : mask & ~(1u << v.track)));
    };
    switch (v.dataType)
    {
        case soundParameter:
        {
            // The MIDI tracks (4 to 7) have no sound here.
            const int slot = slotOf (soundNumberOfSlot, 77, numberOf (kSoundIds, std::size (kSoundIds), v.objectId));
            if (v.track >= kNumTracks || slot < 0)
                return false;
            auto sound = soundOfKitLocked (v.track);
            putBe16 (sound, kSoundSlotsAt + 2 * std::size_t (slot), v.value);
            setSoundOfKitLocked (v.track, sound);
            return true;
        }
        case fxParameter:
        {
            const int slot = slotOf (fxNumberOfSlot, 33, numberOf (kFxIds, std::size (kFxIds), v.objectId));
            if (slot < 0)
                return false;
            putBe16 (workingKit, kitContents (7).fxAt + kFxSlotsAt + 2 * std::size_t (slot), v.value);
            return true;
        }
        case kitParameter:
            if (v.objectId != kTrackLevelId || v.track >= kNumTracks)
                return false;
            putBe16 (workingKit, 20 + 2 * std::size_t (v.track), v.value);
            return true;
        case settingsParameter:
            if (v.objectId == kActiveTrackId)
            {
                // The active track is in the high byte of the value: 0x0300 selects track 3. The
                // track word of the message is not used.
                settings.at (kSettingsActiveTrack) = std::uint8_t (v.value >> 8);
                return true;
            }
            if ((v.objectId != kMuteId && v.objectId != kSoloId) || v.track >= 8)
                return false;
            // Held as 256 for on; the masks keep a bit per track.
            setBit (v.objectId == kMuteId ? kSettingsMuteMask : kSettingsSoloMask, v.value > 128);
            return true;
        default: return false;
    }
}

// Returns true when the write has been dealt with, which includes a refused one. A payload of any
// other size gives false and goes on to the later handlers.
bool FaltrumDevice::applyRecordWriteLocked (const TlSim::PortTransaction& t)
{
    if (t.dataType == soundSetup && t.payload.size() == 119)
    {
        // The target track comes from the record's first word, not from the transaction's
        // argument.
        const auto track = Zandorix::readBe16 (t.payload.data());
        if (track >= kNumTracks)
            return true; // refused: no sound of a MIDI track
        setups[track] = t.payload;
        // The sound takes the record's name.
        auto sound = soundOfKitLocked (track);
        putName (sound, soundNameOffset, nameField (t.payload, 6));
        setSoundOfKitLocked (track, sound);
        publishLocked();
        return true;
    }
    if (t.dataType == voiceConfig && t.payload.size() == 21)
    {
        std::copy (t.payload.begin(), t.payload.end(), workingKit.begin() + long (kitContents (7).voiceAt));
        publishLocked();
        return true;
    }
    return false;
}

// Both payload words are checked before use, and a command with bad values returns true without a
// change or notification. Notifications are collected in out instead of being sent here, because
// lock is held.
bool FaltrumDevice::applyPoolCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out)
{
    const bool hasPair = t.payload.size() >= 8;
    const std::uint32_t first = hasPair ? Zandorix::readBe32 (t.payload.data()) : 0;
    const std::uint32_t second = hasPair ? Zandorix::readBe32 (t.payload.data() + 4) : 0;
    const std::uint32_t positions = std::uint32_t (numLibraryPositions());
    const bool pool = t.dataType == soundPoolListing;
    auto poolChangedNote = [&] { out.push_back ({ poolChanged, 0, 0 }); };
    // Carries the whole library position, not the bank: 300 stands for bank 1, entry 44, as 300 =
    // 256 + 44.
    auto bankChangedNote = [&] (std::uint32_t position) { out.push_back ({ bankChanged, 0, std::uint16_t (position) }); };

    switch (t.command)
    {
        case cmdSaveTo: // {track, slot}
            if (!hasPair || !validTrack (first))
                return true;
            if (pool && second < kPoolSlots)
            {
                const auto sound = soundOfKitLocked (int (first));
                poolSounds[int (second)] = sound;
                setPoolEntryLocked (int (second), &sound);
                poolChangedNote();
            }
            else if (!pool && second < positions)
            {
                const auto sound = soundOfKitLocked (int (first));
                librarySounds[int (second)] = sound;
                setLibraryEntryLocked (int (second), &sound);
                bankChangedNote (second);
            }
            return true;
        case cmdLoad: // {slot, track}
        {
            if (!hasPair || !validTrack (second))
                return true;
            const auto& from = pool ? poolSounds : librarySounds;
            // A lookup with find() needs no range check and leaves an empty slot empty, in which
            // case the track keeps its sound.
            const auto it = from.find (int (first));
            if (it == from.end())
                return true;
            setSoundOfKitLocked (int (second), it->second);
            publishLocked();
            out.push_back ({ trackSound, std::uint16_t (second), 0 });
            return true;
        }
        case cmdCopy: // {from, to}
        {
            if (!hasPair)
                return true;
            // The count() test comes before the map is indexed, because operator[] would create an
            // empty sound in an unused slot. Only the destination is notified, since the source
            // does not change.
            if (pool && first < kPoolSlots && second < positions && poolSounds.count (int (first)) != 0)
            {
                librarySounds[int (second)] = poolSounds[int (first)];
                setLibraryEntryLocked (int (second), &librarySounds[int (second)]);
                bankChangedNote (second);
            }
            else if (!pool && first < positions && second < kPoolSlots && librarySounds.count (int (first)) != 0)
            {
                poolSounds[int (second)] = librarySounds[int (first)];
                setPoolEntryLocked (int (second), &poolSounds[int (second)]);
                poolChangedNote();
            }
            return true;
        }
        case cmdRemove: // header only, the slot as argument
            if (pool && t.argument < kPoolSlots)
            {
                // Removing from an empty slot changes nothing in the map but is still notified.
                poolSounds.erase (t.argument);
                setPoolEntryLocked (t.argument, nullptr);
                poolChangedNote();
            }
            else if (!pool && t.argument < positions)
            {
                librarySounds.erase (t.argument);
                setLibraryEntryLocked (t.argument, nullptr);
                bankChangedNote (t.argument);
            }
            return true;
        default: return false;
    }
}

// Sorts a transaction by channel first, then by command and type. True means it is finished here,
// false passes it on to the shared port.
bool FaltrumDevice::applyOwnCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out)
{
    if ((t.channelByte & 0x0F) == 0)
    {
        // Realtime values: words {track, object id, value}.
        if (t.command != kWrite)
            return true;
        bool changed = false;
        // Takes whole triples of 6 bytes only; a shorter rest at the end is ignored, so a 4 byte
        // payload yields no value.
        for (std::size_t at = 0; at + 6 <= t.payload.size(); at += 6)
        {
            const RealtimeValue v { t.dataType, Zandorix::readBe16 (t.payload.data() + at), Zandorix::readBe16 (t.payload.data() + at + 2),
                                    Zandorix::readBe16 (t.payload.data() + at + 4) };
            received.push_back (v);
            // The call stands before the || on purpose: the other way round, short-circuiting
            // would skip every value after the first that changed a record.
            changed = applyRealtimeLocked (v) || changed;
        }
        if (changed)
            publishLocked();
        return true;
    }
    if (t.command == kWrite && applyRecordWriteLocked (t))
        return true;
    if ((t.dataType == soundPoolListing || t.dataType == soundBankListing) && t.command >= cmdRemove && t.command <= cmdCopy)
        return applyPoolCommandLocked (t, out);
    if (t.dataType == trackSound && t.command == cmdRemove)
    {
        // Clear: the track's sound back to the default sound, header only, the track as argument.
        if (validTrack (t.argument))
        {
            if (project == Project::initial)
                setSoundOfKitLocked (int (t.argument), defaultSound ("NEW SOUND"));
            else
            {
                // With the pattern project the track gets its part of a fresh pattern kit back,
                // including the name found there and not the one fillLocked() gave it.
                const auto fresh = makeRecord (Kind::kit, 7, Order::device);
                const auto from = fresh.begin() + long (kitContents (7).soundsAt + std::size_t (t.argument) * kSoundSize);
                setSoundOfKitLocked (int (t.argument), Bytes (from, from + long (kSoundSize)));
            }
            publishLocked();
            out.push_back ({ trackSound, t.argument, 0 });
        }
        return true;
    }
    // Logged here; the session steps are the shared port's.
    if (t.command == cmdTotalRecallRequest && t.payload.size() == 5)
        recallRequests.emplace_back (t.payload[0], Zandorix::readBe32 (t.payload.data() + 1));
    return false;
}

} // namespace SimFaltrum
