/*
 * Holds a simulated instrument's state as byte images in `instrument` and changes them in step as
 * packets, knob turns and local calls come in. The constructor fills in a starting project. Reads
 * keyed by payload pass through preparePacket, which puts the matching map entry under argument 0
 * of its data type. Realtime items and knob turns meet in applyValueLocked, which finds the byte
 * offsets of a value and patches each image that carries it. Image edits are made on a copy from
 * instrument.object and take effect only once setObject puts it back. The setters and log getters
 * take `lock` themselves, while methods ending in Locked do not take it.
 */
#include "sim_brenvik_device/BrenvikDevice.h"

#include "sim_korrim_device/KorrimDevice.h"
#include "sim_korrim/SimKorrimRecords.h"

#include "zandorix/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace SimBrenvik
{
namespace
{
// The payload starts after these 28 bytes.
constexpr std::size_t kHeaderSize = 28;
constexpr std::uint8_t kCommandRead = 0x20;
constexpr std::uint8_t kCommandWrite = 0x10;
constexpr std::uint8_t kCommandClear = 0x42;
constexpr std::uint8_t kCommandLoad = 0x43;
constexpr int kSampleSlots = 128;
// 8 bytes of directory id and entry count, then room for 512 entries of 18 bytes: 8 + 512 * 18 =
// 9224.
constexpr std::size_t kDirListingSize = 9224;

// The sample storage the instrument starts with: the root (2) holding the file 10.
constexpr std::uint32_t kKickHash = 0x12345678, kKickSize = 48000;

// Where a value lives in the instrument's records, by object id: the slot of a sound's or the FX
// setup's parameter words (runs of consecutive object ids and slots).
struct SlotRun
{
    // Object id firstObjectId + n belongs to slot firstSlot + n, for n below count.
    std::uint16_t firstObjectId;
    std::uint8_t firstSlot, count;
};
// The runs are sorted by object id, not by slot, and together fill slots 1 to 32 once each. Ids in
// the gaps, such as 68 to 70 and 79, have no slot.
constexpr SlotRun kSoundSlots[] = {
    { 60, 18, 2 }, { 62, 17, 1 }, { 63, 21, 4 }, { 67, 20, 1 }, { 71, 25, 8 }, { 80, 1, 8 }, { 110, 9, 8 },
};
// These runs fill slots 9 to 33. No slot is below 9, so the `slot - 8` in applyValueLocked cannot
// go negative.
constexpr SlotRun kFxSlots[] = { { 90, 9, 8 }, { 100, 17, 8 }, { 148, 25, 9 } };
// Slot s of a sound is the 16-bit word at 28 + 2 * s; object id 78 is slot 32 and so sits at byte
// 92.
constexpr std::size_t kSoundParamsAt = 28; // in a sound image
constexpr std::size_t kFxParamsAt = 4;     // in an FX setup image: word j holds slot j + 8
// One 16-bit word per track: the level of track index 5 is at 20 + 2 * 5 = 30.
constexpr std::size_t kKitTrackLevelAt = 20;
constexpr std::uint16_t kTrackLevelId = 10;
constexpr std::uint16_t kActiveTrackId = 15, kMuteId = 9;
// The active track is a single byte, the mute mask a 16-bit word with bit i for track i.
constexpr std::size_t kSettingsActiveTrackAt = 7, kSettingsMuteMaskAt = 12;

// Finds the run that contains the object id and adds the distance from its start: sound id 63
// gives slot 21, id 66 gives 24. Returns -1 when no run contains the id, which callers must check
// before computing an offset.
template <std::size_t N>
int slotOf (const SlotRun (&runs)[N], std::uint16_t objectId)
{
    for (const auto& r : runs)
        if (objectId >= r.firstObjectId && objectId < r.firstObjectId + r.count)
            return r.firstSlot + (objectId - r.firstObjectId);
    return -1;
}

/** Writes a 16-bit value where the record has room; false when it has not. */
bool putWord (Bytes& record, std::size_t at, std::uint16_t value)
{
    // Both bytes must fit, so a record too short for the word stays untouched and the caller can
    // skip storing it.
    if (record.size() < at + 2)
        return false;
    put16 (record, at, value, Order::device);
    return true;
}

// Fills one 16-byte slot entry: sample id, hash, size and a zero word. An id of 0xFFFFFFFF with
// zero hash and size is how this code marks a slot as empty.
void putSlotInfo (Bytes& settings, int slot, std::uint32_t sampleId, std::uint32_t hash, std::uint32_t size)
{
    const auto at = settingsSampleSlotAt (slot);
    put32 (settings, at, sampleId, Order::device);
    put32 (settings, at + 4, hash, Order::device);
    put32 (settings, at + 8, size, Order::device);
    put32 (settings, at + 12, 0, Order::device);
}
} // namespace

// Builds the starting records. The names are written both into the separate sound records and into
// the kit's embedded sounds, because later changes keep the two copies in step and tests compare
// them. No lock is taken, since nothing else can hold the object yet.
BrenvikDevice::BrenvikDevice (Sender s) : DataPortDevice (numTracks, numBanks, std::move (s))
{
    auto kit = makeReadableImage (Kind::kit, 5, Order::device);
    putName (kit, 4, "SIM KIT");
    for (int t = 0; t < numTracks; ++t)
        putName (kit, kitSoundAt (t) + 12, "SIM SOUND " + std::to_string (t + 1));
    instrument.setObject (kitRecord, 0, kit);
    for (std::uint16_t t = 0; t < numTracks; ++t)
    {
        // The last argument differs per track, t + 1, as does the name.
        auto sound = makeReadableImage (Kind::sound, 0, Order::device, t + 1u);
        putName (sound, 12, "SIM SOUND " + std::to_string (t + 1));
        instrument.setObject (soundRecord, t, sound);
        auto setup = makeImage (Kind::soundSetup, 0, Order::device, t + 1u);
        put16 (setup, 0, t, Order::device);
        putName (setup, 6, "SETUP " + std::to_string (t + 1));
        put8 (setup, 22, 1);    // machine type
        put8 (setup, 23, 2);    // velocity to volume
        put8 (setup, 24, 0b10); // filter envelope restarts
        instrument.setObject (soundSetup, t, setup);
    }
    // Kept as a member besides the stored object, because applyWriteLocked needs the last whole
    // setup after the port has overwritten the stored one.
    fxSetupImage = makeReadableImage (Kind::fxSetup, 2, Order::device);
    instrument.setObject (fxSetup, fxIndex, fxSetupImage);
    Bytes kitName (16, 0);
    putName (kitName, 0, "SIM KIT");
    instrument.setObject (kitSetup, 0, kitName);

    auto settings = makeReadableImage (Kind::projectSettings, 3, Order::device);
    // All 128 slots start empty; then slot 1 gets file 10, with the same hash and size that key
    // and describe the sample name and waveform below.
    for (int slot = 0; slot < kSampleSlots; ++slot)
        putSlotInfo (settings, slot, 0xFFFFFFFFu, 0, 0);
    putSlotInfo (settings, 1, 10, kKickHash, kKickSize);
    instrument.setObject (settingsRecord, 0, settings);
    instrument.setObject (patternSettings, 0, { 0 });

    Bytes project (64);
    // Bytes run from 0xB0 to 0xEF without wrapping, so each of the 64 positions has its own value.
    for (std::size_t i = 0; i < project.size(); ++i)
        project[i] = static_cast<std::uint8_t> (0xB0 + i);
    instrument.setObject (projectImage, 0, project);

    directoryListings[2] = SimKorrim::makeSampleFsDirListing (2);
    fileNames[2] = SimKorrim::KorrimDevice::makeFileInfo (2, 0, 0, "..");
    fileNames[10] = SimKorrim::KorrimDevice::makeFileInfo (10, kKickHash, kKickSize, "KICK 01");
    sampleNames[kKickHash] = SimKorrim::KorrimDevice::makeFileInfo (10, kKickHash, kKickSize, "KICK 01");
    Bytes first (360), second (360);
    // Two mirrored ramps that repeat every 128 points: at i = 130 the first holds 2 and the second
    // 253. The halves never share a value, so swapping them would show.
    for (int i = 0; i < 360; ++i)
    {
        first[static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (i % 128);
        second[static_cast<std::size_t> (i)] = static_cast<std::uint8_t> (255 - i % 128);
    }
    sampleWaveforms[kKickHash] = SimKorrim::KorrimDevice::makeWaveform (10, kKickHash, kKickSize, first, second);
}

void BrenvikDevice::setSampleName (std::uint32_t fileHash, std::uint32_t fileSize, const std::string& name)
{
    const std::lock_guard<std::mutex> l (lock);
    // Replaces any entry already stored for this hash. The file id is given as 0, as a lookup by
    // hash does not use it.
    sampleNames[fileHash] = SimKorrim::KorrimDevice::makeFileInfo (0, fileHash, fileSize, name);
}

void BrenvikDevice::setSampleWaveform (std::uint32_t fileHash, const Bytes& first, const Bytes& second)
{
    const std::lock_guard<std::mutex> l (lock);
    sampleWaveforms[fileHash] = SimKorrim::KorrimDevice::makeWaveform (0, fileHash, 0, first, second);
}

void BrenvikDevice::setDirectoryListing (std::uint32_t directory, Bytes listing)
{
    const std::lock_guard<std::mutex> l (lock);
    directoryListings[directory] = std::move (listing);
}

void BrenvikDevice::setFileName (std::uint32_t id, const std::string& name)
{
    const std::lock_guard<std::mutex> l (lock);
    fileNames[id] = SimKorrim::KorrimDevice::makeFileInfo (id, 0, 0, name);
}

// Encodes the entries big-endian into a listing of fixed length, then stores the listing and the
// names through the public setters. Each setter takes `lock` itself, and std::mutex is not
// recursive, so this method must not hold it.
void BrenvikDevice::setStoredFiles (std::uint32_t directory, const std::vector<StoredFile>& files, int count)
{
    constexpr std::size_t entrySize = 18, maxEntries = (kDirListingSize - 8) / entrySize;
    Bytes listing;
    TlSim::appendBe32 (listing, directory);
    // A negative count means the real number of files. With three files and count 5, the listing
    // states 5 but holds three entries, followed by zeros.
    TlSim::appendBe32 (listing, static_cast<std::uint32_t> (count >= 0 ? count : static_cast<int> (files.size())));
    for (std::size_t i = 0; i < files.size() && i < maxEntries; ++i)
    {
        const auto& f = files[i];
        TlSim::appendBe32 (listing, f.id);
        TlSim::appendBe32 (listing, f.fileHash);
        TlSim::appendBe32 (listing, f.fileSize);
        TlSim::appendBe32 (listing, 0);
        listing.push_back (f.isDirectory ? 1 : 0);
        listing.push_back (0);
    }
    // Pads to the full 9224 bytes whatever the number of entries, the length the fallback listing
    // in prepareKeyedRead has too.
    listing.resize (kDirListingSize, 0);
    setDirectoryListing (directory, std::move (listing));
    for (const auto& f : files)
        setFileName (f.id, f.name);
}

void BrenvikDevice::loadKit (Bytes kitImage)
{
    // Holding the port mutex over both steps keeps other holders of it from coming between the new
    // kit and its notification.
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    instrument.setObject (kitRecord, 0, std::move (kitImage));
    instrument.emitNotification (kitRecord, 0, 0, 0, 0);
}

std::vector<RealtimeItem> BrenvikDevice::realtimeItems() const
{
    const std::lock_guard<std::mutex> l (lock);
    return items;
}

std::uint8_t BrenvikDevice::patternMuteMask() const
{
    const auto record = instrument.object (patternSettings, 0);
    // A missing or empty record counts as no track muted.
    return record.empty() ? 0 : record[0];
}

void BrenvikDevice::preparePacket (const std::uint8_t* packet, std::size_t length)
{
    const bool requestChannel = (packet[0] & 0x07) != 0;
    const std::uint8_t command = packet[14];
    const std::uint8_t dataType = packet[15];
    // The two key words fill the first 8 payload bytes, so a keyed read needs at least 28 + 8 = 36
    // bytes before they can be read.
    if (requestChannel && command == kCommandRead && length >= kHeaderSize + 8 &&
        (dataType == sampleName || dataType == sampleWaveform || dataType == sampleFileName || dataType == sampleDirListing))
        prepareKeyedRead (dataType, Zandorix::readBe32 (packet + kHeaderSize), Zandorix::readBe32 (packet + kHeaderSize + 4));
}

// Looks up the first key word and stores the result as object (dataType, 0), replacing the answer
// to the previous keyed read. The second word takes no part in the lookup; it only goes into the
// fallback for names and waveforms as the file size.
void BrenvikDevice::prepareKeyedRead (std::uint8_t dataType, std::uint32_t first, std::uint32_t second)
{
    const std::lock_guard<std::mutex> l (lock);
    auto pick = [&] (const std::map<std::uint32_t, Bytes>& from, Bytes fallback)
    {
        auto it = from.find (first);
        // An unknown key still gets a well-formed record, so that the previous key's data does not
        // stay in place as its answer.
        instrument.setObject (dataType, 0, it != from.end() ? it->second : std::move (fallback));
    };
    switch (dataType)
    {
        case sampleName: pick (sampleNames, SimKorrim::KorrimDevice::makeFileInfo (0, first, second, "")); break;
        case sampleWaveform: pick (sampleWaveforms, SimKorrim::KorrimDevice::makeWaveform (0, first, second, {}, {})); break;
        case sampleFileName: pick (fileNames, SimKorrim::KorrimDevice::makeFileInfo (first, 0, 0, "")); break;
        default:
        {
            // An unknown directory is answered with its own id, a count of 0 and zeros up to the
            // full length.
            Bytes empty;
            TlSim::appendBe32 (empty, first);
            empty.resize (kDirListingSize, 0);
            pick (directoryListings, empty);
            break;
        }
    }
}

// Splits by the low four bits of the channel byte: 0 carries realtime items, other values carry
// record writes and the sample-slot commands. Notifications are added to `out` for the caller
// instead of being sent from here.
bool BrenvikDevice::applyOwnCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out)
{
    if ((t.channelByte & 0x0F) == 0)
    {
        // Realtime items: words (index, object id, value) under the item's data type and argument.
        const bool item = t.dataType == soundParameter || t.dataType == fxParameter || t.dataType == kitParameter ||
                          t.dataType == settingsParameter || t.dataType == kitPatternMute;
        // Only whole items of 6 bytes are taken: a 14-byte payload gives two items and its last 2
        // bytes are ignored.
        if (t.command == kCommandWrite && item)
            for (std::size_t at = 0; at + 6 <= t.payload.size(); at += 6)
            {
                const RealtimeItem r { t.dataType, t.argument, Zandorix::readBe16 (t.payload.data() + at),
                                       Zandorix::readBe16 (t.payload.data() + at + 2), Zandorix::readBe16 (t.payload.data() + at + 4) };
                // Logged before it is applied and whatever applyValueLocked returns, so the log
                // also shows items that changed no record.
                items.push_back (r);
                applyValueLocked (r.dataType, r.index, r.objectId, r.value);
                // applyValueLocked has no case for pattern mutes, so their mask is updated here.
                // Any nonzero value mutes: index 3 with value 256 sets bit 0x08, value 0 clears
                // it.
                if (r.dataType == kitPatternMute && r.index < numTracks)
                {
                    auto mask = instrument.object (patternSettings, 0);
                    // Gives the mask exactly one byte, so mask[0] exists even if the record was
                    // empty.
                    mask.resize (1, 0);
                    const auto bit = static_cast<std::uint8_t> (1u << r.index);
                    mask[0] = static_cast<std::uint8_t> (r.value != 0 ? (mask[0] | bit) : (mask[0] & ~bit));
                    instrument.setObject (patternSettings, 0, mask);
                }
            }
        return true;
    }
    if (t.command == kCommandWrite)
        return applyWriteLocked (t);
    if (t.dataType != sampleSlots || t.argument >= kSampleSlots)
        return false;
    auto settings = instrument.object (settingsRecord, 0);
    // The offset for slot 128 is one past the last slot, so this single check covers each slot the
    // argument can name.
    if (settings.size() < settingsSampleSlotAt (kSampleSlots))
        return true;
    // The payload holds the hash and then the size, both big-endian, and the slot's sample id is
    // set to 0. A load with fewer than 8 bytes falls through to the last branch, leaving the
    // settings unchanged and queuing no notification.
    if (t.command == kCommandLoad && t.payload.size() >= 8)
        putSlotInfo (settings, t.argument, 0, Zandorix::readBe32 (t.payload.data()), Zandorix::readBe32 (t.payload.data() + 4));
    else if (t.command == kCommandClear)
        putSlotInfo (settings, t.argument, 0xFFFFFFFFu, 0, 0);
    else
        return true;
    instrument.setObject (settingsRecord, 0, settings);
    // The slot table is part of the settings record, so the change is announced as a settings
    // change.
    out.push_back ({ settingsRecord, 0, 0 });
    return true;
}

void BrenvikDevice::turnKnob (std::uint8_t dataType, std::uint16_t index, std::uint16_t transmitNumber, std::uint16_t value)
{
    // The port mutex is taken first and held throughout, so the record change and the base class's
    // step happen as one. `lock` is taken inside it and released before the base call; keep this
    // order in new code to avoid a deadlock.
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    {
        const std::lock_guard<std::mutex> l (lock);
        // The result is ignored: a value that no record holds still goes on to the base class.
        applyValueLocked (dataType, index, transmitNumber, value);
    }
    DataPortDevice::turnKnob (dataType, index, transmitNumber, value);
}

// Turns the object id into a byte offset and patches copies of the records there. The caller must
// hold `lock`, since fxSetupImage is changed directly. False means that no record was changed
// because the type, id or track is not kept; for sounds and FX, true only means that the id was
// known.
bool BrenvikDevice::applyValueLocked (std::uint8_t dataType, std::uint16_t index, std::uint16_t objectId, std::uint16_t value)
{
    // A value lands in every record that holds it: a sound's both in its own record and in the kit.
    switch (dataType)
    {
        case soundParameter:
        {
            const int slot = slotOf (kSoundSlots, objectId);
            if (slot < 0 || index >= numTracks)
                return false;
            auto sound = instrument.object (soundRecord, index);
            auto kit = instrument.object (kitRecord, 0);
            // The offset is the same in the sound record and, counted from kitSoundAt, in the
            // kit's copy. Id 60 is slot 18, so byte 28 + 36 = 64.
            const auto at = kSoundParamsAt + 2 * static_cast<std::size_t> (slot);
            // Each copy is checked for room separately, so a short kit does not stop the sound
            // record from being updated, or the reverse.
            if (putWord (sound, at, value))
                instrument.setObject (soundRecord, index, sound);
            if (putWord (kit, kitSoundAt (index) + at, value))
                instrument.setObject (kitRecord, 0, kit);
            return true;
        }
        case fxParameter:
        {
            const int slot = slotOf (kFxSlots, objectId);
            if (slot < 0)
                return false;
            // Id 90 is slot 9, so word 1 at byte 4 + 2 = 6; id 156 is slot 33, so word 25 at byte
            // 54.
            const auto at = kFxParamsAt + 2 * static_cast<std::size_t> (slot - 8);
            auto kit = instrument.object (kitRecord, 0);
            if (putWord (fxSetupImage, at, value))
                instrument.setObject (fxSetup, fxIndex, fxSetupImage);
            if (putWord (kit, kitFxAt + at, value))
                instrument.setObject (kitRecord, 0, kit);
            return true;
        }
        case kitParameter:
        {
            auto kit = instrument.object (kitRecord, 0);
            // putWord comes last so that it runs only once the id and track index have passed.
            if (objectId != kTrackLevelId || index >= numTracks || !putWord (kit, kKitTrackLevelAt + 2 * std::size_t (index), value))
                return false;
            instrument.setObject (kitRecord, 0, kit);
            return true;
        }
        case settingsParameter:
        {
            auto settings = instrument.object (settingsRecord, 0);
            // Needs 14 bytes, which covers both the active track byte at 7 and the mute word at
            // 12.
            if (settings.size() < kSettingsMuteMaskAt + 2)
                return false;
            // Values above 15 are stored as 15.
            if (objectId == kActiveTrackId)
                settings[kSettingsActiveTrackAt] = static_cast<std::uint8_t> (std::min<std::uint16_t> (value, 15));
            else if (objectId == kMuteId && index < numTracks)
            {
                auto mask = get16 (settings, kSettingsMuteMaskAt, Order::device);
                const auto bit = static_cast<std::uint16_t> (1u << index);
                // Any nonzero value mutes. From 0, muting tracks 3 and 7 gives 0x0088, and
                // unmuting 3 leaves 0x0080.
                mask = static_cast<std::uint16_t> (value != 0 ? (mask | bit) : (mask & ~bit));
                put16 (settings, kSettingsMuteMaskAt, mask, Order::device);
            }
            else
                return false; // solo and the rest are not kept in the record
            instrument.setObject (settingsRecord, 0, settings);
            return true;
        }
        default: return false;
    }
}

bool BrenvikDevice::applyWriteLocked (const TlSim::PortTransaction& t)
{
    // The port has stored the written bytes under their data type and argument; the instrument
    // also takes the names into its kit and sound records, and keeps its FX setup whole.
    auto text = [&t] (std::size_t at)
    {
        const auto* p = reinterpret_cast<const char*> (t.payload.data() + at);
        return std::string (p, strnlen (p, std::min<std::size_t> (16, t.payload.size() - at)));
    };
    if (t.dataType == soundSetup && t.argument < numTracks && t.payload.size() >= 22)
    {
        auto sound = instrument.object (soundRecord, t.argument);
        auto kit = instrument.object (kitRecord, 0);
        if (sound.size() >= 28)
            putName (sound, 12, text (6));
        if (kit.size() >= kitSoundAt (t.argument) + 28)
            putName (kit, kitSoundAt (t.argument) + 12, text (6));
        instrument.setObject (soundRecord, t.argument, sound);
        instrument.setObject (kitRecord, 0, kit);
        return true;
    }
    if (t.dataType == kitSetup && !t.payload.empty())
    {
        auto kit = instrument.object (kitRecord, 0);
        if (kit.size() >= 20)
            putName (kit, 4, text (0));
        instrument.setObject (kitRecord, 0, kit);
        return true;
    }
    if (t.dataType == fxSetup)
    {
        // A resend of single values is not a record: the stored setup stays.
        if (t.payload.size() == fxSetupImage.size())
            fxSetupImage = t.payload;
        else
            fxResends.push_back (t.payload);
        instrument.setObject (fxSetup, fxIndex, fxSetupImage);
        return true;
    }
    return false;
}

std::vector<Bytes> BrenvikDevice::fxResendsReceived() const
{
    const std::lock_guard<std::mutex> l (lock);
    return fxResends;
}

} // namespace SimBrenvik
