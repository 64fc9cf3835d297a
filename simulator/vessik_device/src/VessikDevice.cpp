#include "sim_vessik_device/VessikDevice.h"

#include "sim_vessik/SimVessikParameterSlots.h"
#include "zandorix/ByteOrder.h"

#include <algorithm>
#include <optional>

namespace SimVessik
{
namespace
{
// preparePacket ignores anything shorter, which also keeps its reads of bytes 0 and 14 to 17
// inside the buffer.
constexpr std::size_t kHeaderSize = 28;
constexpr std::uint8_t kCommandWrite = 0x10;
constexpr std::uint8_t kCommandRead = 0x20;
constexpr std::uint8_t kCommandMidiControllers = 0x32;
constexpr std::uint8_t kCommandTrigNote = 0x33;
constexpr std::uint8_t kCommandReload = 0x40;
constexpr std::uint8_t kCommandSave = 0x41;
constexpr std::uint8_t kCommandClear = 0x42;
constexpr std::uint8_t kCommandLoad = 0x43;
constexpr std::uint8_t kCommandSaveTo = 0x44;

// The version-10 kit in device order; where its parts sit comes from the records' own table.
const KitContents kKit = kitContents (10);
// The working kit counts as whole only when its length equals this size; the part offsets are used
// after that check. Other lengths can arrive through loadKit.
const std::size_t kKitSize = recordSize (Kind::kit, 10);
const std::size_t kSoundSize = recordSize (Kind::sound, 5);
const std::size_t kFxSize = recordSize (Kind::fxSetup, 4);
const std::size_t kCvSize = recordSize (Kind::cvSetup, 5);
const std::size_t kPerfSize = recordSize (Kind::perfParam, 0);
constexpr std::size_t kKitNameAt = 4;
constexpr std::size_t kNameSize = 16;
constexpr std::size_t kPolyBytes = 7; // polyGroup .. voiceMuteFromFxMask, after the performance blocks

// A version-5 sound: tags, name, the five setup bytes and the modulation block.
constexpr std::size_t kSoundTagsAt = 8;
constexpr std::size_t kSoundNameAt = 12;
constexpr std::size_t kSoundSetupBytesAt = 236;
constexpr std::size_t kSetupBytes = 5;
constexpr std::size_t kSoundModulationAt = 244;
// The same 102-byte block sits in a sound (bytes 244 to 345), in an effect setup (from 156) and in
// a CV setup (from 148), so one size serves all three.
constexpr std::size_t kModulationBlockSize = 102;
constexpr std::size_t kFxModulationAt = 156;
constexpr std::size_t kCvModulationAt = 148;

// Where the parameter words of a sound, an effect setup and a CV setup start (16-bit words by
// destination number, SimVessikParameterSlots.h).
constexpr std::size_t kSoundParamsAt = 28;
constexpr std::size_t kSetupParamsAt = 4; // after the version word

// The sound setup record: track, tags, name, setup bytes, modulation block.
constexpr std::size_t kSoundSetupSize = 129;
// The setup record packs tightly what the sound keeps apart: 2 bytes of track, 4 of tags, 16 of
// name, 5 setup bytes and 102 of modulation. The offsets therefore run 0, 2, 6, 22, 27 and end at
// 129.
constexpr std::size_t kSetupTagsAt = 2;
constexpr std::size_t kSetupNameAt = 6;
constexpr std::size_t kSetupSetupBytesAt = 22;
constexpr std::size_t kSetupModulationAt = 27;
constexpr std::size_t kKitSetupSize = kNameSize + kPolyBytes;

constexpr std::size_t kSettingsEditTrackAt = 6;
constexpr std::uint16_t kFxArgument = 4;
constexpr std::uint16_t kCvArgument = 5;

// Returns the range as a new record, or an empty one when the range runs past the end; a shortened
// piece never comes back.
Bytes cut (const Bytes& from, std::size_t at, std::size_t length)
{
    if (at + length > from.size())
        return {};
    return Bytes (from.begin() + static_cast<long> (at), from.begin() + static_cast<long> (at + length));
}

/** Copies `length` bytes from `from` at `fromAt` into `to` at `toAt` when both hold them. */
void copyInto (Bytes& to, std::size_t toAt, const Bytes& from, std::size_t fromAt, std::size_t length)
{
    // A range that does not fit either record makes the whole copy do nothing, not a part of it.
    // publishLocked relies on this for free slots, whose empty kits leave their names zeroed.
    if (toAt + length > to.size() || fromAt + length > from.size())
        return;
    std::copy (from.begin() + static_cast<long> (fromAt), from.begin() + static_cast<long> (fromAt + length),
               to.begin() + static_cast<long> (toAt));
}

// The sounds lie back to back: at 350 bytes each, track 2 starts 700 bytes after track 0. The
// track is not checked here, so callers have to bound it.
std::size_t soundAt (int track) { return kKit.soundsAt + static_cast<std::size_t> (track) * kSoundSize; }
std::size_t perfAt (int block) { return kKit.perfAt + static_cast<std::size_t> (block) * kPerfSize; }

// Gathers the setup record from four separate ranges of a version-5 sound; the soundSetup case of
// applyWriteLocked is the way back. A sound too short for a range leaves that field zero.
Bytes soundSetupOf (int track, const Bytes& sound)
{
    Bytes setup (kSoundSetupSize, 0);
    Zandorix::writeBe16 (setup.data(), static_cast<std::uint16_t> (track));
    copyInto (setup, kSetupTagsAt, sound, kSoundTagsAt, 4);
    copyInto (setup, kSetupNameAt, sound, kSoundNameAt, kNameSize);
    copyInto (setup, kSetupSetupBytesAt, sound, kSoundSetupBytesAt, kSetupBytes);
    copyInto (setup, kSetupModulationAt, sound, kSoundModulationAt, kModulationBlockSize);
    return setup;
}

// Only these four types can be served in another version. `kind` is left untouched when the result
// is false.
bool versionedKind (std::uint8_t dataType, Kind& kind)
{
    switch (dataType)
    {
        case trackSound: kind = Kind::sound; return true;
        case fxSetup: kind = Kind::fxSetup; return true;
        case cvSetup: kind = Kind::cvSetup; return true;
        case kitRecord: kind = Kind::kit; return true;
        default: return false;
    }
}

// Writes of these types carry the parameter triples that logRealtimeLocked takes apart. Kit and
// settings parameters are among them but have no entry in parameterRecord, so they are logged
// without changing a record.
bool isControllerType (std::uint8_t dataType)
{
    return dataType == soundParameter || dataType == fxParameter || dataType == cvParameter || dataType == kitParameter ||
           dataType == settingsParameter;
}

/** The record whose words a realtime parameter of the data type sets. */
std::optional<ParameterRecord> parameterRecord (std::uint8_t dataType)
{
    switch (dataType)
    {
        case soundParameter: return ParameterRecord::sound;
        case fxParameter: return ParameterRecord::fxSetup;
        case cvParameter: return ParameterRecord::cvSetup;
        default: return std::nullopt;
    }
}

/** The slot's number as the instrument shows it, from 001. */
std::string slotNumber (int slot)
{
    // Slot 0 gives "001" and slot 127 gives "128". The width test below keeps the unsigned
    // subtraction from wrapping for a number of more than three digits.
    const std::string digits = std::to_string (slot + 1);
    return std::string (digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}
} // namespace

std::string VessikDevice::initialKitName (int slot) { return "KIT " + slotNumber (slot); }

std::string VessikDevice::initialSoundName (int slot, int track)
{
    return "K" + slotNumber (slot) + " SOUND " + std::to_string (track + 1);
}

// The base is built before this body runs, so the store and the sound maps inherited from it exist
// when fillLocked fills them.
VessikDevice::VessikDevice (Sender s) : DataPortDevice (kNumTracks, kNumBanks, std::move (s))
{
    const std::lock_guard<std::mutex> l (lock);
    fillLocked (Project::initial);
}

void VessikDevice::serveProject (Project project)
{
    // The port mutex comes before `lock` here and in the other methods that take both; the
    // opposite order in one place could deadlock against them.
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    const std::lock_guard<std::mutex> l (lock);
    fillLocked (project);
}

void VessikDevice::fillLocked (Project project)
{
    for (int slot = 0; slot < kNumKitSlots; ++slot)
    {
        // Clearing first leaves slots 8 to 127 empty, and an empty record is what marks a slot as
        // free: reload and load then fall back on defaultKit().
        auto& stored = storedKits[static_cast<std::size_t> (slot)];
        stored.clear();
        if (slot >= kNumStoredKits)
            continue;
        // The pattern project keeps the names legible, and the performance blocks' names as a new
        // instrument has them.
        stored = project == Project::initial ? defaultKit() : makeRecord (Kind::kit, 10, Order::device);
        // The names go in after the whole record is assigned, since the assignment would overwrite
        // them.
        putName (stored, kKitNameAt, initialKitName (slot));
        for (int t = 0; t < kNumTracks; ++t)
            putName (stored, soundAt (t) + kSoundNameAt, initialSoundName (slot, t));
        for (int p = 0; p < kNumPerfBlocks; ++p)
            copyInto (stored, perfAt (p), defaultPerfParam (p), 0, kNameSize);
    }
    // This is a copy: later edits change the working kit alone until a save command writes it back
    // to a slot.
    workingKit = storedKits[0];
    activeSlot = 0;
    instrument.setObject (settingsRecord, 0,
                          project == Project::initial ? defaultProjectSettings() : makeRecord (Kind::projectSettings, 5, Order::device));
    instrument.setObject (globalsRecord, 0,
                          project == Project::initial ? defaultProjectGlobals() : makeRecord (Kind::projectGlobals, 11, Order::device));
    // Has to follow the changes to the kit, the slots and the active slot, because the served
    // records and the name listing are built from them.
    publishLocked();

    // Two sounds in the pool and two in the library, at its first and last positions.
    const std::pair<int, const char*> pool[] = { { 0, "POOL SOUND 1" }, { 1, "POOL SOUND 2" } };
    // With 16 banks of 256 positions, the last position is 4095.
    const std::pair<int, const char*> library[] = { { 0, "LIBRARY SOUND 1" }, { kNumBanks * 256 - 1, "LIBRARY SOUND 2" } };
    for (int i = 0; i < 2; ++i)
    {
        // The sounds of tracks 0 and 1 are the source. Each map gets its own copy, so renaming
        // `sound` for the library leaves the name in the pool alone.
        Bytes sound = cut (workingKit, soundAt (i), kSoundSize);
        putName (sound, kSoundNameAt, pool[i].second);
        poolSounds[pool[i].first] = sound;
        setPoolEntryLocked (pool[i].first, &sound);
        putName (sound, kSoundNameAt, library[i].second);
        librarySounds[library[i].first] = sound;
        setLibraryEntryLocked (library[i].first, &sound);
    }
}

//==============================================================================
Bytes VessikDevice::kit() const
{
    // The caller gets a copy made under the lock and can keep it while the device goes on
    // changing; the other getters work the same way.
    const std::lock_guard<std::mutex> l (lock);
    return workingKit;
}

Bytes VessikDevice::storedKit (int slot) const
{
    const std::lock_guard<std::mutex> l (lock);
    return slot >= 0 && slot < kNumKitSlots ? storedKits[static_cast<std::size_t> (slot)] : Bytes {};
}

int VessikDevice::activeKitIndex() const
{
    const std::lock_guard<std::mutex> l (lock);
    return activeSlot;
}

std::vector<ControllerItem> VessikDevice::controllerLog() const
{
    const std::lock_guard<std::mutex> l (lock);
    return controllers;
}

void VessikDevice::clearControllerLog()
{
    const std::lock_guard<std::mutex> l (lock);
    controllers.clear();
}

// Every change to the working kit, a slot or the active slot has to be followed by this call
// before `lock` is released; otherwise a read would still return the old records.
void VessikDevice::publishLocked()
{
    // A kit of another length cannot be cut at these offsets. The part records then keep what they
    // last held, while the kit record, the name listing and the active slot below are still
    // updated.
    if (workingKit.size() == kKitSize)
    {
        for (int t = 0; t < kNumTracks; ++t)
        {
            const auto sound = cut (workingKit, soundAt (t), kSoundSize);
            instrument.setObject (trackSound, static_cast<std::uint16_t> (t), sound);
            instrument.setObject (soundSetup, static_cast<std::uint16_t> (t), soundSetupOf (t, sound));
        }
        instrument.setObject (fxSetup, kFxArgument, cut (workingKit, kKit.fxAt, kFxSize));
        instrument.setObject (cvSetup, kCvArgument, cut (workingKit, kKit.cvAt, kCvSize));
        // The name and the polyphony bytes are not neighbours in the kit, so they are joined here
        // into a 23-byte record, name first; a kitSetup write is split in the same order.
        Bytes setup = cut (workingKit, kKitNameAt, kNameSize);
        const auto poly = cut (workingKit, kKit.tailAt, kPolyBytes);
        setup.insert (setup.end(), poly.begin(), poly.end());
        instrument.setObject (kitSetup, 0, std::move (setup));
        for (int p = 0; p < kNumPerfBlocks; ++p)
            instrument.setObject (perfSetup, static_cast<std::uint16_t> (p), cut (workingKit, perfAt (p), kPerfSize));
    }
    instrument.setObject (kitRecord, 0, workingKit);
    // 2048 zero bytes, 16 for each slot, so the name of slot 3 starts at byte 48. A free slot
    // keeps its zeros.
    Bytes names (static_cast<std::size_t> (kNumKitSlots) * kNameSize, 0);
    for (int slot = 0; slot < kNumKitSlots; ++slot)
        copyInto (names, static_cast<std::size_t> (slot) * kNameSize, storedKits[static_cast<std::size_t> (slot)], kKitNameAt, kNameSize);
    instrument.setObject (kitNameListing, 0, std::move (names));
    instrument.setObject (activeKit, 0, { static_cast<std::uint8_t> (activeSlot) });
}

void VessikDevice::setTrackSoundLocked (int track, const Bytes& sound)
{
    // Both lengths must match, or the kit stays as it is without any sign to the caller.
    // Publishing is left to the caller too.
    if (workingKit.size() == kKitSize && sound.size() == kSoundSize)
        copyInto (workingKit, soundAt (track), sound, 0, kSoundSize);
}

Bytes VessikDevice::storedSoundLocked (int track) const
{
    // The source is the stored kit of the active slot and not the working kit, which is how a
    // reload undoes edits. A free slot yields the default sound.
    const auto& stored = storedKits[static_cast<std::size_t> (activeSlot)];
    return stored.size() == kKitSize ? cut (stored, soundAt (track), kSoundSize) : defaultSound();
}

//==============================================================================
void VessikDevice::preparePacket (const std::uint8_t* packet, std::size_t length)
{
    if (length < kHeaderSize)
        return;
    const std::lock_guard<std::mutex> l (lock);
    // Silence holds for the whole port, so it has to end before this packet is handled; otherwise
    // an unrelated read would go unanswered as well.
    if (silencedReads)
    {
        // The read left unanswered was the packet before this one.
        instrument.setSilent (false);
        silencedReads = false;
    }
    // For a read, the data type is byte 15 and the argument is the big-endian word at byte 16.
    if ((packet[0] & 0x07) != 0 && packet[14] == kCommandRead)
        prepareReadLocked (packet[15], Zandorix::readBe16 (packet + 16));
}

void VessikDevice::prepareReadLocked (std::uint8_t dataType, std::uint16_t argument)
{
    // Both maps are keyed by data type alone, so a fault set for type 4 hits the reads of all four
    // tracks.
    const auto fault = answerFaults.find (dataType);
    const auto version = servedVersions.find (dataType);
    if ((fault == answerFaults.end() && version == servedVersions.end()) || !instrument.hasObject (dataType, argument))
        return;
    if (fault != answerFaults.end() && fault->second.first == AnswerFault::never)
    {
        instrument.setSilent (true);
        silencedReads = true;
        return;
    }
    Kind kind {};
    // The version is chosen first and the fault is applied to the result, so the two combine: a
    // kit of an older version can, for example, also lack its last 2 bytes.
    Bytes record = version != servedVersions.end() && versionedKind (dataType, kind) ? makeRecord (kind, version->second, Order::device)
                                                                                     : instrument.object (dataType, argument);
    if (fault != answerFaults.end())
        record = hostileAnswerLocked (dataType, std::move (record));

    // The port answers from its store: the answer stands in for the record until the read is logged.
    const auto key = std::make_pair (dataType, argument);
    auto stashed = stashedAnswers.find (key);
    if (stashed == stashedAnswers.end())
        stashed = stashedAnswers.emplace (key, Stashed { instrument.object (dataType, argument), {} }).first;
    // This second copy is what restoreReadLocked compares with the store to find out whether the
    // record has changed in the meantime.
    stashed->second.served = record;
    instrument.setObject (dataType, argument, std::move (record));
}

void VessikDevice::restoreReadLocked (std::uint8_t dataType, std::uint16_t argument)
{
    if (silencedReads)
    {
        instrument.setSilent (false);
        silencedReads = false;
    }
    const auto stashed = stashedAnswers.find ({ dataType, argument });
    if (stashed == stashedAnswers.end())
        return;
    // Whatever changed the record since (a write, a command) holds; only the stand-in goes.
    if (instrument.object (dataType, argument) == stashed->second.served)
        instrument.setObject (dataType, argument, stashed->second.original);
    // The entry goes even when the record had changed, so the next faulty read stashes the record
    // as it is then.
    stashedAnswers.erase (stashed);
}

Bytes VessikDevice::hostileAnswerLocked (std::uint8_t dataType, Bytes record) const
{
    // at() throws for a type without a fault, so the caller looks the type up first.
    const auto& [fault, amount] = answerFaults.at (dataType);
    switch (fault)
    {
        // The comparison keeps the unsigned subtraction from wrapping: 350 bytes less 400 gives an
        // empty record.
        case AnswerFault::shortBy: record.resize (record.size() > amount ? record.size() - amount : 0); break;
        case AnswerFault::longBy:
            // Each filler byte is made from the current length, which grows with every push, so
            // the extra bytes follow the pattern by their position in the record.
            for (std::uint32_t i = 0; i < amount; ++i)
                record.push_back (Writer::pattern (record.size()));
            break;
        case AnswerFault::versionWord:
        {
            // A sound of version 3 or later carries its version after the magic number, an older one at 224.
            const std::size_t at = dataType != trackSound ? 0 : record.size() == recordSize (Kind::sound, 0) ? 224 : 4;
            if (at + 4 <= record.size())
                Zandorix::writeBe32 (record.data() + at, amount);
            break;
        }
        case AnswerFault::garbage:
        {
            // The noise depends only on the data type and the length, so repeated reads give the
            // same bytes and a test can be repeated. Unsigned arithmetic wraps by definition, and
            // the record keeps its length.
            std::uint32_t x = 0x2545F491u ^ dataType;
            for (auto& b : record)
            {
                x = x * 1664525u + 1013904223u;
                b = static_cast<std::uint8_t> (x >> 24);
            }
            break;
        }
        case AnswerFault::empty: record.clear(); break;
        case AnswerFault::none:
        case AnswerFault::never: break;
    }
    return record;
}

//==============================================================================
bool VessikDevice::applyOwnCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out)
{
    // Channel value 0 marks realtime traffic. It is taken whole here, so a write of this kind
    // never reaches applyWriteLocked below.
    if ((t.channelByte & 0x0F) == 0)
    {
        logRealtimeLocked (t);
        return true;
    }
    switch (t.command)
    {
        case kCommandRead: restoreReadLocked (t.dataType, t.argument); return false;
        case kCommandWrite: return applyWriteLocked (t);
        case kCommandReload:
        case kCommandSave:
        case kCommandClear:
        case kCommandLoad:
        case kCommandSaveTo:
            if (t.dataType == kitRecord)
                return applyKitCommandLocked (t, out);
            if (t.dataType == trackSound)
                return applySoundCommandLocked (t, out);
            // Of the five commands, only load is handled for the pool and the library; it copies
            // one of their sounds into a track.
            if (t.command == kCommandLoad && (t.dataType == soundPool || t.dataType == soundLibrary))
                return loadStoredSoundLocked (t, out);
            return false;
        default: return false;
    }
}

void VessikDevice::logRealtimeLocked (const TlSim::PortTransaction& t)
{
    const auto& p = t.payload;
    if (t.command == kCommandWrite && isControllerType (t.dataType))
    {
        // Set once any value has landed in the kit. The call below stands to the left of ||, so
        // later triples are still applied after one has succeeded, and the records are published
        // once for the whole packet.
        bool changed = false;
        // {track, transmit number, value}, 16 bits each
        for (std::size_t at = 0; at + 6 <= p.size(); at += 6)
        {
            const std::uint16_t track = Zandorix::readBe16 (p.data() + at);
            const std::uint16_t objectId = Zandorix::readBe16 (p.data() + at + 2);
            const std::uint16_t value = Zandorix::readBe16 (p.data() + at + 4);
            // Logged whether or not the value finds a place in a record. Transmit number 46 with
            // track 2 gives the key 0x002E0002.
            controllers.push_back ({ t.dataType, t.argument, (std::uint32_t (objectId) << 16) | track, value });
            // The value is the instrument's own from now on: a record read afterwards holds it.
            changed = applyRealtimeValueLocked (t.dataType, track, objectId, value) || changed;
        }
        if (changed)
            publishLocked();
    }
    else if (t.command == kCommandTrigNote && t.dataType == trigNote)
    {
        // Each payload byte is one note and becomes an item of its own, in the order received.
        for (const auto note : p)
            controllers.push_back ({ trigNote, 0, 0, note });
    }
    else if (t.command == kCommandMidiControllers && t.dataType == midiControllerRecord && p.size() >= 2)
    {
        // The track mask, then per track {changed flags, aftertouch, mod wheel, pitch bend, breath}.
        const std::size_t words = p.size() / 2;
        const std::uint16_t mask = Zandorix::readBe16 (p.data());
        // Stops as soon as a full group of five words no longer fits. Track 2 uses words 11 to 15,
        // so its values count only when the payload has at least 32 bytes.
        for (std::size_t track = 0; track < 16 && 1 + 5 * track + 5 <= words; ++track)
        {
            // A track missing from the mask is skipped, but its five words still take up space.
            // With mask 0x0005, tracks 0 and 2 are read, and track 2 still starts at word 11.
            if ((mask & (1u << track)) == 0)
                continue;
            const std::size_t base = 1 + 5 * track;
            const std::uint16_t changed = Zandorix::readBe16 (p.data() + 2 * base);
            // Bits 0 to 3 stand for the four value words after the flags, and the bit itself
            // becomes the key: bit 2 logs key 4 with the word at base + 3.
            for (std::size_t f = 0; f < 4; ++f)
                if ((changed & (1u << f)) != 0)
                    controllers.push_back ({ midiControllerRecord, static_cast<std::uint16_t> (track), 1u << f,
                                             Zandorix::readBe16 (p.data() + 2 * (base + 1 + f)) });
        }
    }
}

bool VessikDevice::applyRealtimeValueLocked (std::uint8_t dataType, std::uint16_t track, std::uint16_t objectId, std::uint16_t value)
{
    const auto record = parameterRecord (dataType);
    const auto slot = record ? parameterWord (*record, objectId) : std::nullopt;
    // An unknown transmit number or a kit of another length ends here, before an offset is worked
    // out for the bare pointer write below.
    if (!slot || workingKit.size() != kKitSize)
        return false;
    std::size_t at = 0;
    switch (dataType)
    {
        case soundParameter:
            if (track >= kNumTracks)
                return false;
            at = soundAt (track) + kSoundParamsAt;
            break;
        case fxParameter: at = kKit.fxAt + kSetupParamsAt; break;
        // Only cvParameter gets here, because types without a word table have already returned.
        // Neither the effect nor the CV case looks at `track`.
        default: at = kKit.cvAt + kSetupParamsAt; break;
    }
    // The slot counts 16-bit words, hence the factor 2. Slot 3 of track 1 lies 350 + 28 + 6 = 384
    // bytes after the start of the first sound.
    Zandorix::writeBe16 (workingKit.data() + at + 2 * *slot, value);
    return true;
}

void VessikDevice::turnKnob (std::uint8_t dataType, std::uint16_t index, std::uint16_t transmitNumber, std::uint16_t value)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    {
        // `lock` is given up before the base method runs, while the port mutex spans both steps.
        // The record therefore already holds the new value when the notification goes out.
        const std::lock_guard<std::mutex> l (lock);
        if (applyRealtimeValueLocked (dataType, index, transmitNumber, value))
            publishLocked();
    }
    DataPortDevice::turnKnob (dataType, index, transmitNumber, value);
}

bool VessikDevice::applyWriteLocked (const TlSim::PortTransaction& t)
{
    // The port has stored the written bytes under their data type; what they change is put right here,
    // and every record that is a part of the kit is served from the kit again. No notification: the
    // editor knows what it wrote.
    const auto& p = t.payload;
    const bool wholeKit = workingKit.size() == kKitSize;
    switch (t.dataType)
    {
        case soundSetup:
            // The argument picks the track; the track word inside the payload is not looked at. A
            // payload that is too short changes nothing, as in the cases below.
            if (wholeKit && t.argument < kNumTracks && p.size() >= kSoundSetupSize)
            {
                const std::size_t at = soundAt (t.argument);
                copyInto (workingKit, at + kSoundTagsAt, p, kSetupTagsAt, 4);
                copyInto (workingKit, at + kSoundNameAt, p, kSetupNameAt, kNameSize);
                copyInto (workingKit, at + kSoundSetupBytesAt, p, kSetupSetupBytesAt, kSetupBytes);
                copyInto (workingKit, at + kSoundModulationAt, p, kSetupModulationAt, kModulationBlockSize);
            }
            break;
        case fxSetup:
            // The editor writes the modulation block alone, while a read returns the whole effect
            // setup, so the payload goes to byte 156 of that part. The CV setup works the same way
            // with byte 148.
            if (wholeKit && p.size() >= kModulationBlockSize)
                copyInto (workingKit, kKit.fxAt + kFxModulationAt, p, 0, kModulationBlockSize);
            break;
        case cvSetup:
            if (wholeKit && p.size() >= kModulationBlockSize)
                copyInto (workingKit, kKit.cvAt + kCvModulationAt, p, 0, kModulationBlockSize);
            break;
        case kitSetup:
            if (wholeKit && p.size() >= kKitSetupSize)
            {
                copyInto (workingKit, kKitNameAt, p, 0, kNameSize);
                copyInto (workingKit, kKit.tailAt, p, kNameSize, kPolyBytes);
            }
            break;
        case perfSetup:
            if (wholeKit && t.argument < kNumPerfBlocks && p.size() >= kPerfSize)
                copyInto (workingKit, perfAt (t.argument), p, 0, kPerfSize);
            break;
        case trackSound:
        case kitRecord:
        case kitNameListing:
        case activeKit: break; // not written by the editor: the records stay the kit's
        default: return false;
    }
    // Runs even when nothing in the kit changed: the store holds the raw written bytes at this
    // point and has to get the kit's own record back.
    publishLocked();
    return true;
}

bool VessikDevice::applySoundCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out)
{
    if (t.argument >= kNumTracks || (t.command != kCommandReload && t.command != kCommandClear))
        return true;
    // Only the working kit changes. The stored kit keeps its sound, so a reload after a clear
    // brings it back.
    setTrackSoundLocked (t.argument, t.command == kCommandReload ? storedSoundLocked (t.argument) : defaultSound());
    publishLocked();
    out.push_back ({ trackSound, t.argument, 0 });
    return true;
}

bool VessikDevice::applyKitCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out)
{
    const bool toSlot = t.command == kCommandLoad || t.command == kCommandSaveTo;
    // Reload, save and clear work on the active slot and ignore the argument; only load and
    // save-to take the slot from it.
    const int slot = toSlot ? t.argument : activeSlot;
    if (slot >= kNumKitSlots)
        return true;
    // This is a reference, so assigning to it in the two save cases changes the slot itself.
    auto& stored = storedKits[static_cast<std::size_t> (slot)];
    switch (t.command)
    {
        case kCommandReload:
            workingKit = stored.empty() ? defaultKit() : stored;
            out.push_back ({ kitRecord, 0, 0 });
            break;
        case kCommandSave:
            stored = workingKit;
            out.push_back ({ kitNameListing, 0, 0 });
            break;
        case kCommandClear:
            workingKit = defaultKit();
            out.push_back ({ kitRecord, 0, 0 });
            break;
        case kCommandLoad: // a free slot loads a new kit
            workingKit = stored.empty() ? defaultKit() : stored;
            activeSlot = slot;
            out.push_back ({ kitRecord, 0, 0 });
            out.push_back ({ activeKit, 0, static_cast<std::uint16_t> (slot) });
            break;
        case kCommandSaveTo: // the kit saved is the slot's kit from now on
            stored = workingKit;
            out.push_back ({ kitNameListing, 0, 0 });
            // With slot 0 active, saving to slot 5 queues 41 and then 42 with 5; saving to slot 5
            // once more queues 41 alone. A load, by contrast, always queues 42.
            if (activeSlot != slot)
            {
                activeSlot = slot;
                out.push_back ({ activeKit, 0, static_cast<std::uint16_t> (slot) });
            }
            break;
        default: return true;
    }
    publishLocked();
    return true;
}

bool VessikDevice::loadStoredSoundLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out)
{
    // {source, track}: a pool slot or library position into a track.
    if (t.payload.size() < 8)
        return true;
    const std::uint32_t from = Zandorix::readBe32 (t.payload.data());
    const std::uint32_t track = Zandorix::readBe32 (t.payload.data() + 4);
    const auto& sounds = t.dataType == soundPool ? poolSounds : librarySounds;
    // The limit is tested before the conversion, since a large unsigned number could turn negative
    // as an int. A position without a sound ends the command with no change and no notification.
    const auto sound = from <= 0xFFFF ? sounds.find (static_cast<int> (from)) : sounds.end();
    if (!validTrack (track) || sound == sounds.end())
        return true;
    setTrackSoundLocked (static_cast<int> (track), sound->second);
    publishLocked();
    out.push_back ({ trackSound, static_cast<std::uint16_t> (track), 0 });
    return true;
}

//==============================================================================
void VessikDevice::loadKit (int slot, Bytes kitRecordBytes)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    if (slot < 0 || slot >= kNumKitSlots)
        return;
    {
        const std::lock_guard<std::mutex> l (lock);
        // Copied first, because the next line moves the bytes out of the argument. The length is
        // not checked, so a kit of another version is served whole while its parts stay as they
        // were.
        workingKit = kitRecordBytes;
        storedKits[static_cast<std::size_t> (slot)] = std::move (kitRecordBytes);
        activeSlot = slot;
        publishLocked();
    }
    // Sent once the records are published and `lock` is released, so an editor that reads the kit
    // in response gets the new one.
    notify ({ { kitRecord, 0, 0 }, { activeKit, 0, static_cast<std::uint16_t> (slot) } });
}

void VessikDevice::replaceSound (int track, Bytes soundRecord)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    // The length is tested here as well because setTrackSoundLocked drops a sound of the wrong
    // size silently, and the notification would then announce a change that never happened.
    if (track < 0 || track >= kNumTracks || soundRecord.size() != kSoundSize)
        return;
    {
        const std::lock_guard<std::mutex> l (lock);
        setTrackSoundLocked (track, soundRecord);
        publishLocked();
    }
    notify ({ { trackSound, static_cast<std::uint16_t> (track), 0 } });
}

void VessikDevice::setActiveEditTrack (int track, bool asParameter)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    // The range is 0 to 5, wider than the four sound tracks.
    if (track < 0 || track > 5)
        return;
    auto settings = instrument.object (settingsRecord, 0);
    if (settings.size() <= kSettingsEditTrackAt)
        return;
    settings[kSettingsEditTrackAt] = static_cast<std::uint8_t> (track);
    // Stored before either notification is sent, so a read of the settings that follows returns
    // the new track.
    instrument.setObject (settingsRecord, 0, std::move (settings));
    // The setting has no track of its own: the track word is 0, the value the plain track number.
    if (asParameter)
        instrument.emitNotification (settingsParameter, 0, 0, kActiveEditTrackTransmit, static_cast<std::uint16_t> (track));
    else
        instrument.emitNotification (settingsRecord, 0, 0, 0, 0);
}

void VessikDevice::saveSoundToLibrary (int track, int position)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    if (track < 0 || track >= kNumTracks || position < 0 || position >= numLibraryPositions())
        return;
    {
        const std::lock_guard<std::mutex> l (lock);
        // The sound comes from the served track record as a copy, so later edits of the track
        // leave the library entry alone.
        const auto sound = instrument.object (trackSound, static_cast<std::uint16_t> (track));
        librarySounds[position] = sound;
        setLibraryEntryLocked (position, &sound);
    }
    notify ({ { soundBankListing, 0, static_cast<std::uint16_t> (position) } });
}

//==============================================================================
void VessikDevice::setAnswerFault (std::uint8_t dataType, AnswerFault fault, std::uint32_t amount)
{
    const std::lock_guard<std::mutex> l (lock);
    // `none` removes the entry, so prepareReadLocked finds nothing and leaves the reads alone.
    // Another fault for the same type replaces the one before.
    if (fault == AnswerFault::none)
        answerFaults.erase (dataType);
    else
        answerFaults[dataType] = { fault, amount };
}

bool VessikDevice::serveVersion (std::uint8_t dataType, std::uint32_t version)
{
    Kind kind {};
    // A record size of 0 is the sign that the version does not exist for this kind.
    if (!versionedKind (dataType, kind) || recordSize (kind, version) == 0)
        return false;
    const std::lock_guard<std::mutex> l (lock);
    // Takes effect with the next read. The working kit keeps its own layout, so writes, commands
    // and knobs go on as before.
    servedVersions[dataType] = version;
    return true;
}

void VessikDevice::clearServedVersion (std::uint8_t dataType)
{
    const std::lock_guard<std::mutex> l (lock);
    servedVersions.erase (dataType);
}

void VessikDevice::sendNotificationWithoutWords (std::uint8_t code)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    // The last argument is the payload, left empty where the three words would be.
    instrument.sendTransaction (1, 0x30, code, 0, 0xFFFFFFFFu, {});
}
} // namespace SimVessik
