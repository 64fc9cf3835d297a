#pragma once
// The simulated drum machine behind its data port: a data-port device with the drum machine's
// records, the records keyed by their request's payload (sample names and waveforms, directory
// listings and directory entry names), its kit, sound and sample-slot commands, and the
// notifications that a change on the instrument causes.

#include "sim_korrim/SimKorrimObjectStore.h"
#include "sim_dataport/DataPortDevice.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace SimKorrim
{
/** Data types and commands of the drum machine beyond its stored records. */
enum DeviceDataType : std::uint8_t
{
    soundParameter = 5,
    fxParameter = 8,
    kitParameter = 14,
    settingsParameter = 25,
    projectImage = 27,
    sampleName = 30,
    sampleWaveform = 31,
    sampleFileName = 32,
    sampleSlots = 34,
    soundPool = 35,
    soundLibrary = 37,
    totalRecallState = 39,
    totalRecallSession = 40,
    activeKit = 42,
};

using TlSim::TotalRecallUser;

class KorrimDevice : public TlSim::DataPortDevice
{
public:
    explicit KorrimDevice (Sender sender = {});

    // Records answered by payload
    void setSampleName (std::uint32_t fileHash, std::uint32_t fileSize, const std::string& name);
    void setSampleWaveform (std::uint32_t fileHash, const Bytes& first, const Bytes& second);
    void setDirectoryListing (std::uint32_t directory, Bytes listing);
    void setFileName (std::uint32_t id, const std::string& name);

    // Changes made on the instrument
    /** Another kit loaded: its record becomes the kit, the active kit index changes. */
    void loadKit (int kitIndex, Bytes kitRecord);
    /** A sound record replaced on the instrument (a sound loaded to a track). */
    void replaceSound (int track, Bytes soundRecord);
    /** Another machine chosen on the instrument: the track's sound takes the machine with its own
        parameters at their defaults, and the sound notification follows. Nothing for the current type. */
    void changeMachine (int track, int machineType);
    /** The copy of a track's sound that the stored kit holds (what a reload brings back; the default
        sound until set). */
    void setStoredKitSound (int track, Bytes soundRecordBytes);
    /** A knob turned on the instrument: a sound parameter's value lands in the track's sound record
        and in the kit's copy of it, and the notification follows. */
    void turnKnob (std::uint8_t dataType, std::uint16_t index, std::uint16_t transmitNumber, std::uint16_t value) override;
    /** Puts a sound into pool slot 0 and library position 0, so that a save into either shows. */
    void storeSoundsAtSlotZero (const std::string& poolName, const std::string& libraryName);

    /** Big-endian record helpers (file info and waveform records). */
    static Bytes makeFileInfo (std::uint32_t id, std::uint32_t fileHash, std::uint32_t fileSize, const std::string& name);
    static Bytes makeWaveform (std::uint32_t id, std::uint32_t fileHash, std::uint32_t fileSize, const Bytes& first, const Bytes& second);

protected:
    void preparePacket (const std::uint8_t* packet, std::size_t length) override;
    bool applyOwnCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out) override;

private:
    void prepareKeyedRead (std::uint8_t dataType, std::uint32_t first, std::uint32_t second);
    /** Kit commands of data type 13: reload, save, clear, load and save into a slot. */
    void applyKitCommandLocked (std::uint8_t command, int slot, std::vector<PendingNotification>& out);
    int activeKitIndexLocked() const;
    /** Sets a track sound's machine type and its machine words to that machine's defaults (and the sound
        setup's type too when asked); false when the type is the current one or the record is missing. */
    bool setMachineLocked (int track, int machineType, bool updateSetup);
    /** A sound parameter's value (by transmit number) into the track's sound record and the kit's copy
        of it; false for a track or number no word of the sound holds. */
    bool applySoundValueLocked (std::uint16_t track, std::uint16_t transmitNumber, std::uint16_t value);

    std::map<std::uint32_t, Bytes> sampleNames;     // by file hash
    std::map<std::uint32_t, Bytes> sampleWaveforms; // by file hash
    std::map<std::uint32_t, Bytes> directoryListings;
    std::map<std::uint32_t, Bytes> fileNames;
    std::map<int, Bytes> storedKitSounds;
};
} // namespace SimKorrim
