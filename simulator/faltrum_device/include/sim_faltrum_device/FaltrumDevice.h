#pragma once
// The simulated FM synthesizer behind its data port: a data-port device whose working kit (a
// version-7 kit record in device order) holds the four track sounds, the effect setup and the voice
// configuration, each also served as a record of its own; the project settings and the four sound
// setup records; the pool and library commands of this instrument (data types 36 and 38, commands
// 0x42 to 0x45) with their listing notifications 37 and 39, and the clear of a track's sound (0x42 on
// data type 4); the realtime values the editor sends (or a
// knob turns), written into the records they belong to; the setup and voice configuration writes; the
// Zazoz Uzaver session steps with this instrument's notifications 40 (state) and 41 (session
// identifier changed); switches that make answers hostile.

#include "sim_dataport/DataPortDevice.h"
#include "sim_faltrum/SimFaltrumRecords.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace SimFaltrum
{
/** Data types on the FM synthesizer's data port. */
enum DeviceDataType : std::uint8_t
{
    trackSound = 4,     // argument = track 0..3
    soundParameter = 5, // realtime, argument = track
    soundSetup = 6,     // argument = track
    fxSetupNotice = 7,  // notification: the effect setup changed
    fxParameter = 8,    // realtime
    fxSetupRecord = 9,  // argument 8
    kitRecord = 13,
    kitParameter = 14, // realtime
    voiceConfig = 16,
    settingsRecord = 25,
    settingsParameter = 26, // realtime
    projectImage = 27,
    soundPoolListing = 36,
    poolChanged = 37, // notification
    soundBankListing = 38,
    bankChanged = 39,              // notification, value = position
    totalRecallSession = 40,       // the session identifier's record
    totalRecallStateNotice = 40,   // notification, value = session state
    totalRecallSessionNotice = 41, // notification: the session identifier changed
    patternMute = 42,              // realtime, argument 0, first word the track
};

constexpr std::uint8_t cmdRemove = 0x42;
constexpr std::uint8_t cmdLoad = 0x43;
constexpr std::uint8_t cmdSaveTo = 0x44;
constexpr std::uint8_t cmdCopy = 0x45;
constexpr std::uint8_t cmdTotalRecallRequest = 0x50;

/** A realtime value the instrument took: {data type, track word, object id, value}. */
struct RealtimeValue
{
    std::uint8_t dataType = 0;
    std::uint16_t track = 0;
    std::uint16_t objectId = 0;
    std::uint16_t value = 0;
    bool operator== (const RealtimeValue& o) const
    {
        return dataType == o.dataType && track == o.track && objectId == o.objectId && value == o.value;
    }
};

/** How the instrument answers the reads of one data type. */
enum class AnswerFault
{
    none,
    shortBy,     // the record without its last n bytes
    longBy,      // the record followed by n more bytes
    versionWord, // the record with n as its version word (a sound's at 4, the others' at 0)
    never,       // no answer
};

/** What the instrument holds: `initial` a new instrument's project (its default records, every field
    inside its range); `pattern` the records' pattern in every field but the names and track levels, so
    that a field read from the wrong place or in the wrong byte order shows. */
enum class Project
{
    initial,
    pattern,
};

class FaltrumDevice : public TlSim::DataPortDevice
{
public:
    static constexpr int kNumTracks = 4;
    static constexpr int kNumBanks = 8;

    explicit FaltrumDevice (Sender sender = {});

    /** The working kit (2560 bytes, device order). */
    Bytes kit() const;
    /** The record a read of (data type, argument) is answered with, faults left out. */
    Bytes servedRecord (std::uint8_t dataType, std::uint16_t argument = 0) const;
    /** The realtime values received, in order. */
    std::vector<RealtimeValue> realtimeValues() const;
    /** The latest value of (data type, track, object id) the editor or a knob set; -1 when none.
        Values with a place in a record (sound, effect, track level, mute, solo and active track
        values) are also written there; a pattern mute is kept here only. */
    int currentValue (std::uint8_t dataType, std::uint16_t track, std::uint16_t objectId) const;
    /** The Zazoz Uzaver requests received: {code, session id}. */
    std::vector<std::pair<std::uint8_t, std::uint32_t>> totalRecallRequests() const;

    /** Replaces the working kit, the sound setups and the settings by the project's; a new
        instrument holds the initial one. The names and track levels are the initial ones in either.
        No notification. */
    void serveProject (Project project);

    /** The sound name of a track as the instrument starts: "SIM SOUND 1" to "SIM SOUND 4". */
    static std::string initialSoundName (int track);
    static constexpr const char* initialKitName = "SIM KIT";
    /** The kit's track levels as the instrument starts (stored form, in range). */
    static int initialTrackLevel (int track);

    // Changes made on the instrument
    /** A knob turned: the value is kept as an editor's write would be and notification {data type,
        index, object id, value} goes out. */
    void turnKnob (std::uint8_t dataType, std::uint16_t index, std::uint16_t objectId, std::uint16_t value) override;
    /** Replaces a served record (device order) and sends the notification of its kind (4, 6, 7, 13,
        16 or 25) when `notify` is set. */
    void replaceRecord (std::uint8_t dataType, std::uint16_t argument, Bytes record, bool notify = true);
    /** Stored sounds of these names at pool slot 0 and library position 0 (so an overwrite shows). */
    void storeSoundsAtSlotZero (const std::string& poolName, const std::string& libraryName);

    // Hostile behaviour, for tests
    void setAnswerFault (std::uint8_t dataType, AnswerFault fault, std::uint32_t amount = 0);
    /** Reads of the kit (13), track sounds (4) or effect setup (9) are answered with `makeRecord` of
        that kind in another version; false for a version that does not exist. */
    bool serveVersion (std::uint8_t dataType, std::uint32_t version);

protected:
    void preparePacket (const std::uint8_t* packet, std::size_t length) override;
    bool applyOwnCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out) override;

private:
    struct Fault
    {
        AnswerFault fault = AnswerFault::none;
        std::uint32_t amount = 0;
    };

    void fillLocked();
    void publishLocked();
    Bytes soundOfKitLocked (int track) const;
    void setSoundOfKitLocked (int track, const Bytes& sound);
    bool applyPoolCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out);
    bool applyRecordWriteLocked (const TlSim::PortTransaction& t);
    /** Stores a realtime value and writes it into its record; false when no record holds it. */
    bool applyRealtimeLocked (const RealtimeValue& v);

    Project project = Project::initial;
    Bytes workingKit;
    Bytes settings;
    std::vector<Bytes> setups;
    std::map<std::uint8_t, Bytes> servedVersions; // by data type
    std::map<std::uint8_t, Fault> faults;
    std::vector<RealtimeValue> received;
    std::map<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>, std::uint16_t> values;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> recallRequests;
};
} // namespace SimFaltrum
