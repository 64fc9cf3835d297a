#pragma once
// The simulated sampling drum machine behind its data port: a data-port device holding the sampler's
// records (kit, eight sounds and sound setups, FX setup, kit setup, settings, pattern settings,
// session identifier, project image) in its own byte order, the records keyed by their request's
// payload (sample names and waveforms, directory listings, file names), the realtime items it
// receives, its sample-slot and preview commands, and the notifications a change on it sends.

#include "sim_brenvik/SimBrenvikImages.h"
#include "sim_dataport/DataPortDevice.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace SimBrenvik
{
enum DeviceDataType : std::uint8_t
{
    soundRecord = 4,
    soundParameter = 5,
    soundSetup = 6,
    fxParameter = 8,
    fxSetup = 9,
    kitRecord = 13,
    kitParameter = 14,
    kitSetup = 15,
    settingsRecord = 24,
    settingsParameter = 25,
    projectImage = 27,
    sampleName = 30,
    sampleWaveform = 31,
    sampleFileName = 32,
    sampleDirListing = 33,
    sampleSlots = 34,
    soundPoolListing = 36,
    soundBankListing = 38,
    totalRecallState = 39,
    totalRecallSession = 40,
    kitPatternMute = 41,
    patternSettings = 42,
};

constexpr std::uint16_t fxIndex = 16;

/** A realtime item the instrument received: data type, header argument and its three words. */
struct RealtimeItem
{
    std::uint8_t dataType;
    std::uint16_t argument;
    std::uint16_t index, objectId, value;
    bool operator== (const RealtimeItem& o) const
    {
        return dataType == o.dataType && argument == o.argument && index == o.index && objectId == o.objectId && value == o.value;
    }
};

class BrenvikDevice : public TlSim::DataPortDevice
{
public:
    static constexpr int numTracks = 8;
    static constexpr int numBanks = 16;

    explicit BrenvikDevice (Sender sender = {});

    // Records answered by payload
    void setSampleName (std::uint32_t fileHash, std::uint32_t fileSize, const std::string& name);
    void setSampleWaveform (std::uint32_t fileHash, const Bytes& first, const Bytes& second);
    void setDirectoryListing (std::uint32_t directory, Bytes listing);
    void setFileName (std::uint32_t id, const std::string& name);

    /** A file or folder of the sample storage. */
    struct StoredFile
    {
        std::uint32_t id = 0, fileHash = 0, fileSize = 0;
        std::string name;
        bool isDirectory = false;
    };
    /** A folder's listing of these entries (at most 512; `count` states another number of entries,
        as a faulty instrument would) with each entry's name. */
    void setStoredFiles (std::uint32_t directory, const std::vector<StoredFile>& files, int count = -1);

    // Changes made on the instrument
    /** Another kit loaded: its record becomes the kit and the kit notification follows. */
    void loadKit (Bytes kitImage);

    /** A knob turned on the instrument: the value goes into its records (as a realtime item of the
        same data type would), then the parameter notification goes out. */
    void turnKnob (std::uint8_t dataType, std::uint16_t index, std::uint16_t transmitNumber, std::uint16_t value) override;

    /** The realtime items received (data types 5, 8, 14, 25 and 41), in order; each also changes
        the records that hold its value (a sound's, the FX setup's, the kit's track level, the
        settings' active track and mutes), so a later read answers it. */
    std::vector<RealtimeItem> realtimeItems() const;

    /** The pattern mute mask (bit i: track i), as the pattern mute items and the record set it. */
    std::uint8_t patternMuteMask() const;

    /** Writes on the FX setup's data type that were not a whole setup, in order. */
    std::vector<Bytes> fxResendsReceived() const;

protected:
    void preparePacket (const std::uint8_t* packet, std::size_t length) override;
    bool applyOwnCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out) override;

private:
    void prepareKeyedRead (std::uint8_t dataType, std::uint32_t first, std::uint32_t second);
    /** One value of a realtime item or a knob into the records holding it; false when none does. */
    bool applyValueLocked (std::uint8_t dataType, std::uint16_t index, std::uint16_t objectId, std::uint16_t value);
    /** Writes (command 16) of sound setups, the kit setup and the FX setup. */
    bool applyWriteLocked (const TlSim::PortTransaction& t);

    std::map<std::uint32_t, Bytes> sampleNames;     // by file hash
    std::map<std::uint32_t, Bytes> sampleWaveforms; // by file hash
    std::map<std::uint32_t, Bytes> directoryListings;
    std::map<std::uint32_t, Bytes> fileNames;
    std::vector<RealtimeItem> items;
    Bytes fxSetupImage;
    std::vector<Bytes> fxResends;
};
} // namespace SimBrenvik
