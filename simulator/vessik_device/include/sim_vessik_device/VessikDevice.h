#pragma once
// The simulated synthesizer (Vessik and Ombrel alike) behind its data port: a data-port device whose
// working kit (a version-10 kit record in device order) holds the four track sounds, the effect and
// CV setups, the performance blocks and the kit setup, each also served as a record of its own; 128 kit
// slots with their name listing and the active kit; the settings and globals; the setup writes, the
// kit and track-sound commands, the realtime items the editor sends, and switches that make answers
// hostile.

#include "sim_dataport/DataPortDevice.h"
#include "sim_vessik/SimVessikRecords.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace SimVessik
{
/** Data types on the synthesizer's data port. */
enum DeviceDataType : std::uint8_t
{
    midiControllerRecord = 2, // realtime keyboard controllers of a track
    trigNote = 3,
    trackSound = 4,     // argument = track 0..3
    soundParameter = 5, // realtime, argument = track
    soundSetup = 6,     // argument = track
    fxParameter = 8,    // realtime, argument 4
    fxSetup = 9,        // argument 4
    cvParameter = 11,   // realtime, argument 5
    cvSetup = 12,       // argument 5
    kitRecord = 13,
    kitParameter = 14, // realtime, argument 0
    kitSetup = 15,
    perfSetup = 16, // argument = performance block 0..11
    globalsRecord = 21,
    settingsRecord = 24,
    settingsParameter = 25, // realtime, argument 0
    projectImage = 27,
    soundPool = 35,
    soundPoolListing = 36,
    soundLibrary = 37,
    soundBankListing = 38,
    totalRecallState = 39,
    totalRecallSession = 40,
    kitNameListing = 41,
    activeKit = 42,
};

using TlSim::TotalRecallUser;

/** One realtime item the editor sent, as the instrument took it: a controller value {type, argument,
    key = transmit number << 16 | track, value}; a trig note {3, 0, 0, note}; or one value of a MIDI
    controller record {2, track, flag (1 aftertouch, 2 mod wheel, 4 pitch bend, 8 breath), value}. */
struct ControllerItem
{
    std::uint8_t type = 0;
    std::uint16_t argument = 0;
    std::uint32_t key = 0;
    std::uint16_t value = 0;

    bool operator== (const ControllerItem& o) const { return type == o.type && argument == o.argument && key == o.key && value == o.value; }
};

/** How the instrument answers the reads of one data type. */
enum class AnswerFault
{
    none,
    shortBy,     // the record without its last n bytes
    longBy,      // the record followed by n more bytes
    versionWord, // the record with n as its version word (byte 0; a sound's at 4, or 224 before version 3)
    garbage,     // as many bytes of noise
    empty,       // no bytes at all
    never,       // no answer
};

/** What the instrument holds: `initial` a new instrument's project (its default records, every field
    inside its range); `pattern` the records' pattern in every field but the names, so that a field read
    from the wrong place or in the wrong byte order shows. */
enum class Project
{
    initial,
    pattern,
};

class VessikDevice : public TlSim::DataPortDevice
{
public:
    static constexpr int kNumTracks = 4;
    static constexpr int kNumBanks = 16;
    static constexpr int kNumKitSlots = 128;
    static constexpr int kNumPerfBlocks = 12;
    /** Kit slots 0..7 hold a kit after construction; the others are free (an empty name). */
    static constexpr int kNumStoredKits = 8;
    /** The transmit number of the active edit track in the settings' parameter notification. */
    static constexpr std::uint16_t kActiveEditTrackTransmit = 46;

    explicit VessikDevice (Sender sender = {});

    // What the instrument holds
    Bytes kit() const;
    /** The kit stored in a slot; empty for a free slot. */
    Bytes storedKit (int slot) const;
    int activeKitIndex() const;
    /** The realtime items received, in order. */
    std::vector<ControllerItem> controllerLog() const;
    void clearControllerLog();

    /** The names the kit of a stored slot holds in either project: "KIT 001" for slot 0, its sounds
        "K001 SOUND 1" to "K001 SOUND 4". In the initial project every other field is `defaultKit()`'s, in
        the pattern project `makeRecord (Kind::kit, 10, ...)`'s. */
    static std::string initialKitName (int slot);
    static std::string initialSoundName (int slot, int track);

    /** Replaces everything the instrument holds (the stored kits, the working kit from slot 0, the
        settings and globals, the pool and library sounds) by the project; a new instrument holds the
        initial one. No notification. */
    void serveProject (Project project);

    // Changes made on the instrument
    /** Another kit loaded from a slot: the record becomes the working kit and the slot's kit; notifications
        13, then 42 with the slot. */
    void loadKit (int slot, Bytes kitRecord);
    /** A track's sound replaced on the instrument (a 350-byte version-5 sound): notification 4 for it. */
    void replaceSound (int track, Bytes soundRecord);
    /** Another track chosen for editing: the settings record changes, then notification 25 (the setting as
        a parameter) or 24 (the whole settings record). */
    void setActiveEditTrack (int track, bool asParameter);
    /** A track's sound saved into the library from the instrument's own menu: notification 38 with the
        position. */
    void saveSoundToLibrary (int track, int position);
    /** A knob turned on the instrument: a sound's, the effects' or the CV's parameter also lands in its
        record (and the kit's), as a realtime write of the editor does; then the notification. */
    void turnKnob (std::uint8_t dataType, std::uint16_t index, std::uint16_t transmitNumber, std::uint16_t value) override;

    // Hostile behaviour, for tests
    /** Reads of a data type (any argument) are answered with this fault from now on; `none` ends it. */
    void setAnswerFault (std::uint8_t dataType, AnswerFault fault, std::uint32_t amount = 0);
    /** Reads of the kit (13), track sounds (4), effect (9) or CV setup (12) are answered with
        `makeRecord` of that kind in another version, in device order; false for a version that does not
        exist. `clearServedVersion` goes back to the working records. */
    bool serveVersion (std::uint8_t dataType, std::uint32_t version);
    void clearServedVersion (std::uint8_t dataType);
    /** A notification (command 0x30) without its three words. */
    void sendNotificationWithoutWords (std::uint8_t code);

protected:
    void preparePacket (const std::uint8_t* packet, std::size_t length) override;
    bool applyOwnCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out) override;

private:
    struct Stashed
    {
        Bytes original; // what the store held
        Bytes served;   // what the read was answered with
    };

    void fillLocked (Project project);
    void logRealtimeLocked (const TlSim::PortTransaction& t);
    bool applyWriteLocked (const TlSim::PortTransaction& t);
    /** A realtime parameter value put into the working kit's record that holds it; false when none does. */
    bool applyRealtimeValueLocked (std::uint8_t dataType, std::uint16_t track, std::uint16_t objectId, std::uint16_t value);
    bool applyKitCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out);
    bool applySoundCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out);
    bool loadStoredSoundLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out);
    /** The records that are parts of the working kit, and the kit-name listing and active kit, put into
        the port's store from the kit. */
    void publishLocked();
    void setTrackSoundLocked (int track, const Bytes& sound);
    Bytes storedSoundLocked (int track) const;
    void prepareReadLocked (std::uint8_t dataType, std::uint16_t argument);
    void restoreReadLocked (std::uint8_t dataType, std::uint16_t argument);
    Bytes hostileAnswerLocked (std::uint8_t dataType, Bytes record) const;

    Bytes workingKit;
    std::array<Bytes, kNumKitSlots> storedKits;
    int activeSlot = 0;
    std::vector<ControllerItem> controllers;

    std::map<std::uint8_t, std::pair<AnswerFault, std::uint32_t>> answerFaults;
    std::map<std::uint8_t, std::uint32_t> servedVersions;
    std::map<std::pair<std::uint8_t, std::uint16_t>, Stashed> stashedAnswers;
    bool silencedReads = false;
};
} // namespace SimVessik
