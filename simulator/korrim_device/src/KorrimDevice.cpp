/*
 * Simulates the drum machine's side of the data port: it fills the inherited record store with
 * defaults, applies the commands an editor sends, and plays changes made on the instrument itself.
 * Reads keyed by a hash or id are prepared by placing the matching record at argument 0 of its
 * data type. Commands edit copies of the stored records, put them back and queue notifications in
 * a list, while the instrument-side methods emit theirs directly. Helpers ending in Locked expect
 * the caller to hold the lock already. Where both mutexes are needed, portMutex is taken before
 * lock.
 */
#include "sim_korrim_device/KorrimDevice.h"

#include "sim_korrim/SimKorrimParameterSlots.h"
#include "zandorix/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace SimKorrim
{
namespace
{
constexpr std::size_t kHeaderSize = 28;
constexpr std::size_t kSoundNameOffset = 12;     // magic, version, tags
constexpr std::size_t kSoundWordsOffset = 28;    // after the 16-byte name
constexpr std::size_t kSoundMachineOffset = 124; // after the 48 storage words
// 6 bytes of track and tags plus a 16-byte name give 22, the last byte of a 23-byte sound setup.
constexpr std::size_t kSetupMachineOffset = 22;  // track, tags, name
constexpr std::size_t kSettingsGlobalSlot = 24;  // after the song mode and two bytes
// Slot records are 16 bytes, so slot n starts at 31 + 16 * n: slot 3 at 79, and slot 127 at 2063,
// which still fits the 2087-byte settings record.
constexpr std::size_t kSettingsSampleSlots = 31; // first sample slot record
constexpr std::uint8_t kCommandRead = 0x20;
constexpr std::uint8_t kCommandWrite = 0x10;
constexpr std::uint8_t kSettingsParameter = 25; // realtime settings items
// The current kit layout (version 5): version, name and 13 words, then the twelve sounds as their
// own records (168 bytes each).
constexpr std::size_t kKitSoundsAt = 46;
constexpr std::size_t kKitSoundSize = 168;
// Doubles as the layout test: a kit of another length, such as the 2695 bytes of version 2, has
// its sounds elsewhere, and the two offsets above must not be used on it.
constexpr std::size_t kKitSize = 2682;

// Listing of directory 9: its id, the number of entries, then 18 bytes per entry (four words and
// two single bytes), so the entries start at 8 and 26. Entry 2 leads back to the root, and entry
// 11 repeats the hash and size that the constructor gives file 11. The zero padding brings it to
// the same 9224 bytes as other listings; after the first 8 bytes that is room for 512 entries.
Bytes directoryNine()
{
    Bytes out;
    TlSim::appendBe32 (out, 9);
    TlSim::appendBe32 (out, 2);
    const std::uint32_t entries[2][4] = { { 2, 0, 0, 0 }, { 11, 0x0BADF00D, 96000, 0 } };
    const std::uint8_t kinds[2] = { 2, 0 };
    for (int i = 0; i < 2; ++i)
    {
        for (auto w : entries[i])
            TlSim::appendBe32 (out, w);
        out.push_back (kinds[i]);
        out.push_back (0);
    }
    out.resize (9224, 0);
    return out;
}
} // namespace

// Four words, a length byte and the name, always 273 bytes in total. Names are cut at 255 so that
// the length fits its byte; such a name ends at byte 271, which leaves one zero behind it. "KICK
// 01" puts 7 at offset 16 and its text at 17 to 23.
Bytes KorrimDevice::makeFileInfo (std::uint32_t id, std::uint32_t fileHash, std::uint32_t fileSize, const std::string& name)
{
    Bytes out;
    for (auto w : { id, fileHash, fileSize, 0u })
        TlSim::appendBe32 (out, w);
    out.push_back (static_cast<std::uint8_t> (std::min<std::size_t> (name.size(), 255)));
    out.insert (out.end(), name.begin(), name.begin() + static_cast<long> (std::min<std::size_t> (name.size(), 255)));
    out.resize (273, 0);
    return out;
}

Bytes KorrimDevice::makeWaveform (std::uint32_t id, std::uint32_t fileHash, std::uint32_t fileSize, const Bytes& first, const Bytes& second)
{
    Bytes out;
    for (auto w : { id, fileHash, fileSize, 0u })
        TlSim::appendBe32 (out, w);
    // Works on copies brought to exactly 360 bytes, cutting longer input and padding shorter input
    // with zeros. The second half therefore starts at 16 + 360 = 376 whatever the caller passes,
    // and two empty inputs give a flat waveform in a record of 736 bytes.
    Bytes a = first, b = second;
    a.resize (360, 0);
    b.resize (360, 0);
    out.insert (out.end(), a.begin(), a.end());
    out.insert (out.end(), b.begin(), b.end());
    return out;
}

// Gives the device its power-on state. Everything a plain read can ask for is copied from a
// temporary ObjectStore, while the records found by hash or id go into the maps, from which
// prepareKeyedRead fetches them.
KorrimDevice::KorrimDevice (Sender s) : DataPortDevice (numTracks, 16, std::move (s))
{
    const ObjectStore defaults;
    const std::pair<std::uint8_t, std::uint16_t> keys[] = { { kitRecord, 0 },         { kitSetup, 0 },       { fxRecord, 12 },
                                                            { performanceRecord, 0 }, { sceneRecord, 0 },    { settingsRecord, 0 },
                                                            { globalsRecord, 0 },     { kitNameListing, 0 }, { soundPoolListing, 0 } };
    for (const auto& [dt, arg] : keys)
        instrument.setObject (dt, arg, defaults.read (dt, arg));
    for (std::uint16_t t = 0; t < numTracks; ++t)
    {
        instrument.setObject (soundRecord, t, defaults.read (soundRecord, t));
        instrument.setObject (soundSetup, t, defaults.read (soundSetup, t));
    }
    for (std::uint16_t bank = 0; bank < 16; ++bank)
        instrument.setObject (soundBankListing, bank, defaults.read (soundBankListing, bank));
    instrument.setObject (activeKit, 0, { 0 });

    // The sample storage: the root (2) with the directory 9 and the file 10, and the file 11 in 9.
    directoryListings[2] = makeSampleFsDirListing (2);
    directoryListings[9] = directoryNine();
    fileNames[2] = makeFileInfo (2, 0, 0, "..");
    fileNames[9] = makeFileInfo (9, 0, 0, "DRUMS");
    fileNames[10] = makeFileInfo (10, 0x12345678, 48000, "KICK 01");
    fileNames[11] = makeFileInfo (11, 0x0BADF00D, 96000, "SNARE 02");
    // Only this hash starts out with a name and a waveform. A name request for 0x0BADF00D gets an
    // empty name until setSampleName adds one, although file 11 carries that hash.
    sampleNames[0x12345678] = makeFileInfo (10, 0x12345678, 48000, "KICK 01");
    Bytes first (360), second (360);
    for (int i = 0; i < 360; ++i)
    {
        // The first half climbs from 0 to 127 and the second falls from 255 to 128, both starting
        // over every 128 entries, so a shifted or swapped half is easy to notice. Entry 130 holds
        // 2 and 253.
        first[static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (i % 128);
        second[static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (255 - i % 128);
    }
    sampleWaveforms[0x12345678] = makeWaveform (10, 0x12345678, 48000, first, second);

    // The pool's two sounds as its listing names them.
    Bytes kick = makeSoundRecord (0);
    putName (kick, kSoundNameOffset, "KICK");
    Bytes snare = makeSoundRecord (1);
    putName (snare, kSoundNameOffset, "SNARE");
    poolSounds[0] = kick;
    poolSounds[1] = snare;
}

void KorrimDevice::setSampleName (std::uint32_t fileHash, std::uint32_t fileSize, const std::string& name)
{
    const std::lock_guard<std::mutex> l (lock);
    // Requests find this record by its hash, so the id inside can stay 0. An earlier name for the
    // same hash is replaced.
    sampleNames[fileHash] = makeFileInfo (0, fileHash, fileSize, name);
}

void KorrimDevice::setSampleWaveform (std::uint32_t fileHash, const Bytes& first, const Bytes& second)
{
    const std::lock_guard<std::mutex> l (lock);
    sampleWaveforms[fileHash] = makeWaveform (0, fileHash, 0, first, second);
}

void KorrimDevice::setDirectoryListing (std::uint32_t directory, Bytes listing)
{
    const std::lock_guard<std::mutex> l (lock);
    // Kept exactly as given, without padding or a check of the id inside, so the caller supplies
    // the complete listing.
    directoryListings[directory] = std::move (listing);
}

void KorrimDevice::setFileName (std::uint32_t id, const std::string& name)
{
    const std::lock_guard<std::mutex> l (lock);
    // Replaces the whole record, not just the name: naming id 10 again also sets its hash and size
    // to 0.
    fileNames[id] = makeFileInfo (id, 0, 0, name);
}

// Looks at a request before it is answered, because the store finds records by data type and
// argument only, while these four types are selected by two words in the payload. The length must
// cover the 28-byte header and both words, 36 bytes in all; a shorter request prepares nothing.
void KorrimDevice::preparePacket (const std::uint8_t* packet, std::size_t length)
{
    const bool requestChannel = (packet[0] & 0x07) != 0;
    const std::uint8_t command = packet[14];
    const std::uint8_t dataType = packet[15];
    if (requestChannel && command == kCommandRead && length >= kHeaderSize + 8 &&
        (dataType == sampleName || dataType == sampleWaveform || dataType == sampleFileName || dataType == sampleFsDirListing))
        prepareKeyedRead (dataType, Zandorix::readBe32 (packet + kHeaderSize), Zandorix::readBe32 (packet + kHeaderSize + 4));
}

void KorrimDevice::prepareKeyedRead (std::uint8_t dataType, std::uint32_t first, std::uint32_t second)
{
    const std::lock_guard<std::mutex> l (lock);
    // The first word is the key in every case: a file hash for names and waveforms, an id for file
    // names and directories. An unknown key still gets a well-formed record that repeats the key
    // with an empty name, waveform or listing. The result overwrites argument 0 of the data type,
    // so it holds until the next keyed read of that type.
    auto pick = [&] (const std::map<std::uint32_t, Bytes>& from, Bytes fallback)
    {
        auto it = from.find (first);
        instrument.setObject (dataType, 0, it != from.end() ? it->second : std::move (fallback));
    };
    switch (dataType)
    {
        case sampleName: pick (sampleNames, makeFileInfo (0, first, second, "")); break;
        case sampleWaveform: pick (sampleWaveforms, makeWaveform (0, first, second, {}, {})); break;
        case sampleFileName: pick (fileNames, makeFileInfo (first, 0, 0, "")); break;
        default:
        {
            Bytes empty;
            TlSim::appendBe32 (empty, first);
            empty.resize (9224, 0);
            pick (directoryListings, empty);
            break;
        }
    }
}

// Returns true when the command is dealt with here and false to leave it to the port's general
// handling. Notifications are collected in out, not emitted, because the lock is still held at
// this point.
bool KorrimDevice::applyOwnCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out)
{
    // Items are 6 bytes long: index, number and value, 16 bits each. The loops below stop at the
    // last complete item, so a payload of 14 bytes yields two items and its last two bytes are
    // ignored.
    if ((t.channelByte & 0x0F) == 0)
    {
        // Realtime items. The settings item without a number of its own (0xFFFF of index 0) sets
        // the global slot; the settings record then tells the editor.
        // A sound parameter's value is the instrument's own from now on: a record read afterwards holds it.
        if (t.command == kCommandWrite && t.dataType == soundParameter)
            for (std::size_t at = 0; at + 6 <= t.payload.size(); at += 6)
                applySoundValueLocked (Zandorix::readBe16 (t.payload.data() + at), Zandorix::readBe16 (t.payload.data() + at + 2),
                                       Zandorix::readBe16 (t.payload.data() + at + 4));
        if (t.command == kCommandWrite && t.dataType == kSettingsParameter)
            for (std::size_t at = 0; at + 6 <= t.payload.size(); at += 6)
                if (Zandorix::readBe16 (t.payload.data() + at) == 0 && Zandorix::readBe16 (t.payload.data() + at + 2) == 0xFFFF)
                {
                    auto settings = instrument.object (settingsRecord, 0);
                    if (settings.size() <= kSettingsGlobalSlot)
                        continue;
                    // The slot is a single byte in the record, so only the low byte of the item's
                    // 16-bit value is taken.
                    settings[kSettingsGlobalSlot] = t.payload[at + 5];
                    instrument.setObject (settingsRecord, 0, settings);
                    out.push_back ({ settingsRecord, 0, 0 });
                }
        return true;
    }
    // Only loading a sample slot uses the pair, as the file's hash and size. Shorter payloads are
    // normal for the other commands and leave both at 0.
    const bool hasPair = t.payload.size() >= 8;
    const std::uint32_t first = hasPair ? Zandorix::readBe32 (t.payload.data()) : 0;
    const std::uint32_t second = hasPair ? Zandorix::readBe32 (t.payload.data() + 4) : 0;

    switch (t.command)
    {
        case kCommandWrite:
            // The port stores written records under their data type and argument; a sound setup
            // also renames the track's sound record.
            if (t.dataType == soundSetup && t.argument < numTracks && t.payload.size() >= 22)
            {
                auto sound = instrument.object (soundRecord, t.argument);
                // A name that fills all 16 bytes has no terminating zero, so its length is limited
                // by strnlen.
                putName (sound, kSoundNameOffset,
                         std::string (reinterpret_cast<const char*> (t.payload.data() + 6),
                                      strnlen (reinterpret_cast<const char*> (t.payload.data() + 6), 16)));
                instrument.setObject (soundRecord, t.argument, sound);
                // The type byte lies just behind the name and may be absent from a 22-byte
                // payload. The last argument is false because the type came from the setup itself.
                // A notification is queued only when the machine really changes, so a mere rename
                // queues none.
                if (t.payload.size() > kSetupMachineOffset && setMachineLocked (t.argument, t.payload[kSetupMachineOffset], false))
                    out.push_back ({ soundRecord, t.argument, 0 });
                return true;
            }
            return false;
        case 0x40: // reload the stored kit, or a track's sound as the stored kit holds it
            if (t.dataType == soundRecord && t.argument < numTracks)
            {
                // A track without a stored copy falls back to its default sound, so a reload has a
                // result even if setStoredKitSound was never called.
                const auto stored = storedKitSounds.find (t.argument);
                const ObjectStore defaults;
                instrument.setObject (soundRecord, t.argument,
                                      stored != storedKitSounds.end() ? stored->second : defaults.read (soundRecord, t.argument));
                out.push_back ({ soundRecord, t.argument, 0 });
                return true;
            }
            [[fallthrough]];
        case 0x41: // save the kit into its slot
            // Reached by both reload and save, so the original command byte is passed on to tell
            // them apart. Both work on the active kit, unlike 0x43 and 0x44, which name their slot
            // in the argument. Other data types count as handled and change nothing.
            if (t.dataType == kitRecord)
                applyKitCommandLocked (t.command, activeKitIndexLocked(), out);
            return true;
        case 0x44: // save
            if (t.dataType != kitRecord)
                return false;
            applyKitCommandLocked (t.command, t.argument, out);
            return true;
        case 0x43: // load
            if (t.dataType == kitRecord)
            {
                applyKitCommandLocked (t.command, t.argument, out);
                return true;
            }
            if (t.dataType == sampleSlots && hasPair)
            {
                // Slot 0 is "OFF" and holds no sample; 0xFFFF asks for the first empty slot.
                auto settings = instrument.object (settingsRecord, 0);
                int slot = t.argument;
                if (t.argument == 0xFFFF)
                {
                    slot = -1;
                    // A slot is empty when its first word is 0xFFFFFFFF. The search starts at 1
                    // and leaves slot at -1 when all are taken; the max below then keeps the
                    // offset from being computed from a negative number, and the range check drops
                    // the load.
                    for (int s = 1; s < 128 && slot < 0; ++s)
                    {
                        const std::size_t at = kSettingsSampleSlots + static_cast<std::size_t> (s) * 16;
                        if (at + 16 <= settings.size() && Zandorix::readBe32 (settings.data() + at) == 0xFFFFFFFFu)
                            slot = s;
                    }
                }
                const std::size_t at = kSettingsSampleSlots + static_cast<std::size_t> (std::max (0, slot)) * 16;
                if (slot >= 1 && slot < 128 && at + 16 <= settings.size())
                {
                    // Clearing the first word is what marks the slot as taken; without it the next
                    // search would pick the same slot again. For slot 3 the hash goes to offset 83
                    // and the size to 87.
                    putBe32At (settings, at, 0);
                    putBe32At (settings, at + 4, first);
                    putBe32At (settings, at + 8, second);
                    putBe32At (settings, at + 12, 0);
                    instrument.setObject (settingsRecord, 0, settings);
                    out.push_back ({ settingsRecord, 0, 0 });
                }
                return true;
            }
            return false;
        case 0x42: // clear
            if (t.dataType == kitRecord)
                applyKitCommandLocked (t.command, activeKitIndexLocked(), out);
            else if (t.dataType == soundRecord && t.argument < numTracks)
            {
                const ObjectStore defaults;
                instrument.setObject (soundRecord, t.argument, defaults.read (soundRecord, t.argument));
                out.push_back ({ soundRecord, t.argument, 0 });
            }
            else if (t.dataType == sampleSlots && t.argument >= 1 && t.argument < 128)
            {
                auto settings = instrument.object (settingsRecord, 0);
                const std::size_t at = kSettingsSampleSlots + static_cast<std::size_t> (t.argument) * 16;
                // Puts the empty mark back, so that a load with 0xFFFF can find this slot again.
                putBe32At (settings, at, 0xFFFFFFFFu);
                putBe32At (settings, at + 4, 0);
                putBe32At (settings, at + 8, 0);
                putBe32At (settings, at + 12, 0);
                instrument.setObject (settingsRecord, 0, settings);
                out.push_back ({ settingsRecord, 0, 0 });
            }
            else
                return false;
            return true;
        default: return false;
    }
}

int KorrimDevice::activeKitIndexLocked() const
{
    const auto index = instrument.object (activeKit, 0);
    return index.empty() ? 0 : index[0];
}

// Only names travel between the kit setup and the listing here; the kit record itself is replaced
// by clear alone. The listing holds 128 names of 16 bytes, so slot 5 covers bytes 80 to 95, and
// slots outside 0 to 127 are ignored.
void KorrimDevice::applyKitCommandLocked (std::uint8_t command, int slot, std::vector<PendingNotification>& out)
{
    if (slot < 0 || slot >= 128)
        return;
    auto listing = instrument.object (kitNameListing, 0);
    const std::size_t at = static_cast<std::size_t> (slot) * 16;
    auto setup = instrument.object (kitSetup, 0);
    switch (command)
    {
        case 0x40: // the kit as stored in its slot comes back
            out.push_back ({ kitRecord, 0, 0 });
            out.push_back ({ kitSetup, 0, 0 });
            break;
        case 0x41: // save
        case 0x44: // save into a slot
            if (at + 16 <= listing.size() && setup.size() >= 16)
            {
                // The first 16 bytes of the kit setup are the kit's name. Saving changes nothing
                // the editor has open, so no notification is queued.
                std::copy (setup.begin(), setup.begin() + 16, listing.begin() + static_cast<long> (at));
                instrument.setObject (kitNameListing, 0, listing);
            }
            break;
        case 0x42: // clear: an empty kit under the default name
        {
            const ObjectStore defaults;
            instrument.setObject (kitRecord, 0, defaults.read (kitRecord, 0));
            instrument.setObject (kitSetup, 0, defaults.read (kitSetup, 0));
            out.push_back ({ kitRecord, 0, 0 });
            out.push_back ({ kitSetup, 0, 0 });
            break;
        }
        case 0x43: // load: the slot becomes the active kit under its listed name
            // A slot whose name starts with a zero byte has no name to give, so the setup keeps
            // its current one. The slot becomes the active kit either way.
            if (at + 16 <= listing.size() && setup.size() >= 16 && listing[at] != 0)
            {
                std::copy (listing.begin() + static_cast<long> (at), listing.begin() + static_cast<long> (at + 16), setup.begin());
                instrument.setObject (kitSetup, 0, setup);
            }
            instrument.setObject (activeKit, 0, { static_cast<std::uint8_t> (slot) });
            out.push_back ({ kitSetup, 0, 0 });
            out.push_back ({ activeKit, 0, static_cast<std::uint16_t> (slot) });
            break;
        default: break;
    }
}

// Both records are in place before the first notification goes out, so an editor that reads back
// at once finds the new kit and index. The kit setup and the tracks' own sound records stay as
// they were.
void KorrimDevice::loadKit (int kitIndex, Bytes kitRecordBytes)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    instrument.setObject (kitRecord, 0, std::move (kitRecordBytes));
    instrument.setObject (activeKit, 0, { static_cast<std::uint8_t> (kitIndex) });
    instrument.emitNotification (kitRecord, 0, 0, 0, 0);
    instrument.emitNotification (activeKit, 0, 0, 0, static_cast<std::uint16_t> (kitIndex));
}

// The record is taken without a length check. One of 124 bytes or fewer has no machine type, and
// later machine changes and knob values for that track are then refused.
void KorrimDevice::replaceSound (int track, Bytes soundRecordBytes)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    if (track < 0 || track >= numTracks)
        return;
    instrument.setObject (soundRecord, static_cast<std::uint16_t> (track), std::move (soundRecordBytes));
    instrument.emitNotification (soundRecord, 0, static_cast<std::uint16_t> (track), 0, 0);
}

bool KorrimDevice::setMachineLocked (int track, int machineType, bool updateSetup)
{
    auto sound = instrument.object (soundRecord, static_cast<std::uint16_t> (track));
    // Refusing the current type matters to the callers, which notify only on true: choosing the
    // same machine again keeps the edited parameters and stays silent.
    if (sound.size() <= kSoundMachineOffset || machineType < 0 || machineType > 255 || sound[kSoundMachineOffset] == machineType)
        return false;
    sound[kSoundMachineOffset] = static_cast<std::uint8_t> (machineType);
    const auto words = machineDefaultWords (machineType);
    // Words are stored high byte first from offset 28, so word 1 with 29184 (0x7200) becomes 0x72,
    // 0x00 at 30 and 31. The list must not exceed 48 words, or it would run over the type byte at
    // 124. Words beyond the end of the list keep their values.
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        sound[kSoundWordsOffset + 2 * i] = static_cast<std::uint8_t> (words[i] >> 8);
        sound[kSoundWordsOffset + 2 * i + 1] = static_cast<std::uint8_t> (words[i] & 0xFF);
    }
    instrument.setObject (soundRecord, static_cast<std::uint16_t> (track), sound);
    if (updateSetup)
    {
        auto setup = instrument.object (soundSetup, static_cast<std::uint16_t> (track));
        if (setup.size() > kSetupMachineOffset)
        {
            setup[kSetupMachineOffset] = static_cast<std::uint8_t> (machineType);
            instrument.setObject (soundSetup, static_cast<std::uint16_t> (track), setup);
        }
    }
    return true;
}

bool KorrimDevice::applySoundValueLocked (std::uint16_t track, std::uint16_t transmitNumber, std::uint16_t value)
{
    if (track >= numTracks)
        return false;
    auto sound = instrument.object (soundRecord, track);
    // A record that reaches the type byte also contains all 48 words before it, so this one check
    // covers the write below.
    if (sound.size() <= kSoundMachineOffset)
        return false;
    const int word = soundStorageWord (transmitNumber, sound[kSoundMachineOffset]);
    if (word < 0)
        return false;
    const std::size_t at = kSoundWordsOffset + 2 * static_cast<std::size_t> (word);
    Zandorix::writeBe16 (sound.data() + at, value);
    instrument.setObject (soundRecord, track, sound);
    auto kit = instrument.object (kitRecord, 0);
    // The kit carries its own copy of each sound, and both must agree after an edit. For track 1
    // and word 1 the value goes to offset 30 of the sound and to 46 + 168 + 30 = 244 of the kit. A
    // kit of another size is left alone, since these offsets would hit unrelated bytes in it.
    if (kit.size() == kKitSize)
    {
        Zandorix::writeBe16 (kit.data() + kKitSoundsAt + kKitSoundSize * track + at, value);
        instrument.setObject (kitRecord, 0, kit);
    }
    return true;
}

// The value is stored before the base class runs, so a read prompted by the notification already
// returns it. The inner scope releases lock first, because a plain std::mutex cannot be taken
// twice by the same thread.
void KorrimDevice::turnKnob (std::uint8_t dataType, std::uint16_t index, std::uint16_t transmitNumber, std::uint16_t value)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    if (dataType == soundParameter)
    {
        const std::lock_guard<std::mutex> l (lock);
        applySoundValueLocked (index, transmitNumber, value);
    }
    DataPortDevice::turnKnob (dataType, index, transmitNumber, value);
}

void KorrimDevice::changeMachine (int track, int machineType)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    if (track < 0 || track >= numTracks)
        return;
    bool changed = false;
    {
        const std::lock_guard<std::mutex> l (lock);
        changed = setMachineLocked (track, machineType, true);
    }
    // Emitted after lock is released but still under portMutex, which keeps the other
    // instrument-side changes that take it from slipping in between the edit and its notification.
    if (changed)
        instrument.emitNotification (soundRecord, 0, static_cast<std::uint16_t> (track), 0, 0);
}

// Changes nothing the editor can see yet: the copy is used when command 0x40 reloads this track's
// sound. It stays in place when another kit is loaded.
void KorrimDevice::setStoredKitSound (int track, Bytes soundRecordBytes)
{
    if (track < 0 || track >= numTracks)
        return;
    const std::lock_guard<std::mutex> l (lock);
    storedKitSounds[track] = std::move (soundRecordBytes);
}

// Both sounds are the default sound of track 0 and differ only in name, so the name shows which
// one is still there after a save. The pool sound replaces the "KICK" from the constructor. Sounds
// and their entries are set under one hold of lock, so nobody who takes it sees one without the
// other.
void KorrimDevice::storeSoundsAtSlotZero (const std::string& poolName, const std::string& libraryName)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    const std::lock_guard<std::mutex> l (lock);
    Bytes pool = makeSoundRecord (0);
    putName (pool, kSoundNameOffset, poolName);
    poolSounds[0] = pool;
    setPoolEntryLocked (0, &pool);
    Bytes library = makeSoundRecord (0);
    putName (library, kSoundNameOffset, libraryName);
    librarySounds[0] = library;
    setLibraryEntryLocked (0, &library);
}
} // namespace SimKorrim
