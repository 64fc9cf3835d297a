#include "sim_faltrum_device/FaltrumDevice.h"

#include "zandorix/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace SimFaltrum
{
namespace
{
constexpr std::uint8_t kWrite = 0x10;
constexpr std::uint8_t kRead = 0x20;
constexpr std::size_t kSoundSize = 302;
constexpr int kPoolSlots = 128;

void putBe16 (Bytes& b, std::size_t at, std::uint16_t v)
{
    b.at (at) = std::uint8_t (v >> 8);
    b.at (at + 1) = std::uint8_t (v);
}

Bytes withFault (Bytes record, std::uint8_t dataType, AnswerFault fault, std::uint32_t amount)
{
    switch (fault)
    {
        case AnswerFault::shortBy: record.resize (record.size() - std::min<std::size_t> (amount, record.size())); break;
        case AnswerFault::longBy: record.resize (record.size() + amount, 0x5A); break;
        case AnswerFault::versionWord:
        {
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

std::string nameField (const Bytes& b, std::size_t at)
{
    if (at + 16 > b.size())
        return {};
    const auto* p = reinterpret_cast<const char*> (b.data() + at);
    return std::string (p, strnlen (p, 16));
}
} // namespace

int FaltrumDevice::initialTrackLevel (int track) { return 4000 + 1000 * track; }

std::string FaltrumDevice::initialSoundName (int track) { return "SIM SOUND " + std::to_string (track + 1); }

FaltrumDevice::FaltrumDevice (Sender sender) : DataPortDevice (kNumTracks, kNumBanks, std::move (sender))
{
    workingKit = makeRecord (Kind::kit, 7, Order::device);
    putName (workingKit, 4, initialKitName);
    for (int t = 0; t < kNumTracks; ++t)
        putBe16 (workingKit, 20 + 2 * std::size_t (t), std::uint16_t (initialTrackLevel (t)));
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto sound = soundOfKitLocked (t);
        putName (sound, soundNameOffset, initialSoundName (t));
        setSoundOfKitLocked (t, sound);
    }
    settings = makeRecord (Kind::projectSettings, 5, Order::device);
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto setup = makeRecord (Kind::soundSetup, 0, Order::device);
        putBe16 (setup, 0, std::uint16_t (t));
        putName (setup, 6, initialSoundName (t));
        setups.push_back (std::move (setup));
    }
    const std::lock_guard<std::mutex> l (lock);
    publishLocked();
}

Bytes FaltrumDevice::soundOfKitLocked (int track) const
{
    const auto c = kitContents (7);
    const auto from = workingKit.begin() + long (c.soundsAt + std::size_t (track) * kSoundSize);
    return Bytes (from, from + long (kSoundSize));
}

void FaltrumDevice::setSoundOfKitLocked (int track, const Bytes& sound)
{
    if (sound.size() != kSoundSize)
        return;
    const auto c = kitContents (7);
    std::copy (sound.begin(), sound.end(), workingKit.begin() + long (c.soundsAt + std::size_t (track) * kSoundSize));
}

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
        if (const auto v = servedVersions.find (dataType); v != servedVersions.end())
            record = v->second;
        if (const auto f = faults.find (dataType); f != faults.end())
            record = withFault (std::move (record), dataType, f->second.fault, f->second.amount);
        instrument.setObject (dataType, argument, std::move (record));
    };
    publish (kitRecord, 0, workingKit);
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

void FaltrumDevice::turnKnob (std::uint8_t dataType, std::uint16_t index, std::uint16_t objectId, std::uint16_t value)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    {
        const std::lock_guard<std::mutex> l (lock);
        values[{ dataType, index, objectId }] = value;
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
            default: return;
        }
        publishLocked();
    }
    if (notify)
        instrument.emitNotification (dataType == fxSetupRecord ? fxSetupNotice : dataType, 0, argument, 0, 0);
}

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
    if (length < 16 || (packet[0] & 0x07) == 0 || packet[14] != kRead)
        return;
    const std::lock_guard<std::mutex> l (lock);
    if (const auto f = faults.find (packet[15]); f != faults.end() && f->second.fault == AnswerFault::never)
        instrument.queueReadFault (TlSim::ReadFault::silence);
}

bool FaltrumDevice::applyRecordWriteLocked (const TlSim::PortTransaction& t)
{
    if (t.dataType == soundSetup && t.payload.size() == 119)
    {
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

bool FaltrumDevice::applyPoolCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out)
{
    const bool hasPair = t.payload.size() >= 8;
    const std::uint32_t first = hasPair ? Zandorix::readBe32 (t.payload.data()) : 0;
    const std::uint32_t second = hasPair ? Zandorix::readBe32 (t.payload.data() + 4) : 0;
    const std::uint32_t positions = std::uint32_t (numLibraryPositions());
    const bool pool = t.dataType == soundPoolListing;
    auto poolChangedNote = [&] { out.push_back ({ poolChanged, 0, 0 }); };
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

bool FaltrumDevice::applyOwnCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out)
{
    if ((t.channelByte & 0x0F) == 0)
    {
        // Realtime values: words {track, object id, value}.
        if (t.command == kWrite)
            for (std::size_t at = 0; at + 6 <= t.payload.size(); at += 6)
            {
                const RealtimeValue v { t.dataType, Zandorix::readBe16 (t.payload.data() + at),
                                        Zandorix::readBe16 (t.payload.data() + at + 2), Zandorix::readBe16 (t.payload.data() + at + 4) };
                received.push_back (v);
                values[{ v.dataType, v.track, v.objectId }] = v.value;
            }
        return true;
    }
    if (t.command == kWrite && applyRecordWriteLocked (t))
        return true;
    if ((t.dataType == soundPoolListing || t.dataType == soundBankListing) && t.command >= cmdRemove && t.command <= cmdCopy)
        return applyPoolCommandLocked (t, out);
    if (t.command == cmdTotalRecallRequest && t.payload.size() == 5)
    {
        recallRequests.emplace_back (t.payload[0], Zandorix::readBe32 (t.payload.data() + 1));
        return true;
    }
    return false;
}

} // namespace SimFaltrum
