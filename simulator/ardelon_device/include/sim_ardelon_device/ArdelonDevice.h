#pragma once
// The simulated effects processor behind its data port: the current preset (answered in a chosen
// record version), the settings, 128 stored slots and their list; the preset commands (save 0x44,
// load 0x43 with 0xFFFF for the current slot's stored preset, remove 0x42), the preset and name
// writes, realtime changes of preset (4) and settings (7) values, and the notifications an
// instrument sends after each change.

#include "sim_ardelon/SimArdelonRecords.h"
#include "sim_dataport/DataPortDevice.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace SimArdelon
{
enum DeviceDataType : std::uint8_t
{
    presetType = 3,
    presetValue = 4,
    presetName = 5,
    settingsType = 6,
    settingsValue = 7,
    presetListType = 8,
};

/** A realtime change the instrument received: (data type, object id, value). */
struct RealtimeChange
{
    std::uint8_t dataType;
    std::uint16_t objectId;
    std::uint16_t value;
    bool operator== (const RealtimeChange& o) const { return dataType == o.dataType && objectId == o.objectId && value == o.value; }
};

/** What the simulated Ardelon streams as its private data: 80-byte records (0xE0 ... 0xEF,
    big-endian fields) at a rate, with scripted values. */
struct PrivateDataScript
{
    bool enabled = false;
    double recordsPerSecond = 1500.0;
    std::int16_t follower = 0, envelope = 0, lfoOutput = 0, lfoPosition = 0, status13 = 0, status15 = 0;
    std::array<std::int16_t, 4> controls {};                       // A first, B first, A second, B second
    std::uint8_t flags = 0;                                        // bit 0 envelope trigger, bit 3 footswitch A, bit 2 footswitch B
    std::vector<std::pair<std::uint8_t, std::int16_t>> modulation; // up to 8 (destination, offset)
    std::size_t garbageEvery = 0;                                  // 3 garbage bytes before every n-th record (0: none)
};

/** One record of the script with its counter, in the instrument's byte order. */
std::vector<std::uint8_t> privateDataRecord (const PrivateDataScript& script, std::uint32_t counter);

class ArdelonDevice : public TlSim::DataPortDevice
{
public:
    explicit ArdelonDevice (Sender sender = {});

    /** The current preset, answered as a record of the version (0 to 3). */
    void setCurrentPreset (const Preset& preset, std::uint32_t version = 3);
    Preset currentPreset() const;
    std::uint32_t currentVersion() const;
    void setSettings (const Settings& settings, std::uint32_t version = 2);
    Settings settings() const;
    /** Stores a preset into a slot (0 to 127) and its name into the list. */
    void storeSlot (int slot, const Preset& preset);
    std::optional<Preset> slot (int slot) const;
    int currentSlot() const;

    /** A value changed on the instrument: the record changes and the notification (object id at
        payload offset 2, value at 4) goes out. */
    void turnKnob (std::uint8_t dataType, std::uint16_t objectId, std::uint16_t value);
    /** The device host's form: the index word is 0 on this instrument, the transmit number is the
        object id. */
    void turnKnob (std::uint8_t dataType, std::uint16_t index, std::uint16_t objectId, std::uint16_t value) override;

    std::vector<RealtimeChange> realtimeChanges() const;

    /** The private data stream: records due over the frames at 48 kHz, cut wherever the units end. */
    void setPrivateDataScript (const PrivateDataScript& script);
    PrivateDataScript privateDataScript() const;
    std::uint32_t privateRecordsSent() const;
    void streamPrivateData (std::size_t frames, Bytes& out) override;

protected:
    bool applyOwnCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out) override;

private:
    bool applyValueLocked (std::uint8_t dataType, std::uint16_t objectId, std::uint16_t value);
    void publishPresetLocked();
    void publishSettingsLocked();
    void publishListLocked();

    Preset current;
    std::uint32_t version = 3;
    Settings globals;
    std::uint32_t settingsVersion = 2;
    std::array<std::optional<Preset>, numSlots> slots;
    int slotIndex = 0;
    std::vector<RealtimeChange> changes;

    mutable std::mutex streamLock; // never held while another lock is taken
    PrivateDataScript stream;
    double recordsDue = 0.0;
    std::uint32_t recordsSent = 0;
};
} // namespace SimArdelon
