#pragma once
// The simulated drum machine behind its data port: serves every record and listing the editor
// reads (records keyed by their request's payload too: sample names and waveforms, directory
// listings and directory entry names), applies the editor's writes and storage commands to its
// store, and emits the notifications that a change on the instrument causes.

#include "sim_korrim/SimKorrimObjectStore.h"
#include "sim_dataport/DataPortInstrument.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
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

/** How the instrument's user answers a Zazoz Uzaver question on its display. */
enum class TotalRecallUser
{
    accepts,
    keepsOwnProject, // a recalled session keeps the instrument's project (a new session: as accepts)
    declines,
    waits, // no answer until answerTotalRecall()
};

class KorrimDevice
{
public:
    using Sender = TlSim::DataPortInstrument::Sender;

    explicit KorrimDevice (Sender sender = {});

    void setSender (Sender sender);

    /** Bytes the editor wrote, as they come. */
    void receive (const std::uint8_t* data, std::size_t length);

    /** The data port (its log of received transactions, faults, raw sends). */
    TlSim::DataPortInstrument& port() { return instrument; }

    /** The current record of a data type and argument, in the instrument's byte order. */
    Bytes record (std::uint8_t dataType, std::uint16_t argument = 0) const;
    void setRecord (std::uint8_t dataType, std::uint16_t argument, Bytes bytes);

    // Records answered by payload
    void setSampleName (std::uint32_t fileHash, std::uint32_t fileSize, const std::string& name);
    void setSampleWaveform (std::uint32_t fileHash, const Bytes& first, const Bytes& second);
    void setDirectoryListing (std::uint32_t directory, Bytes listing);
    void setFileName (std::uint32_t id, const std::string& name);

    // Changes made on the instrument
    /** Any notification (command 0x30) with its three words. */
    void emitNotification (std::uint8_t dataType, std::uint16_t index, std::uint16_t parameter, std::uint16_t value);
    /** A knob turned: a parameter notification (data type 5, 8, 14 or 25). */
    void turnKnob (std::uint8_t dataType, std::uint16_t index, std::uint16_t transmitNumber, std::uint16_t value);
    /** Another kit loaded: its record becomes the kit, the active kit index changes. */
    void loadKit (int kitIndex, Bytes kitRecord);
    /** A sound saved to the pool from the instrument's own menu. */
    void saveSoundToPool (int track, int poolSlot);
    /** A sound record replaced on the instrument (a sound loaded to a track). */
    void replaceSound (int track, Bytes soundRecord);
    /** Another machine chosen on the instrument: the track's sound takes the machine with its own
        parameters at their defaults, and the sound notification follows. Nothing for the current type. */
    void changeMachine (int track, int machineType);
    void setTotalRecallState (std::uint8_t state);
    /** The copy of a track's sound that the stored kit holds (what a reload brings back; the default
        sound until set). */
    void setStoredKitSound (int track, Bytes soundRecordBytes);
    /** Puts a sound into pool slot 0 and library position 0, so that a save into either shows. */
    void storeSoundsAtSlotZero (const std::string& poolName, const std::string& libraryName);

    // Listings not read yet: pool and bank listing requests stay unanswered until released.
    void holdListings (bool hold);
    /** Answers the held listing requests, in the order they came. */
    void releaseListings();
    std::size_t numHeldListingRequests() const;

    // Unlinked: the instrument's data link to the editor is down. What the editor writes never reaches
    // it and it sends nothing; the link listener lets the transport drop the editor's data connection
    // on unlinking and offer it again on linking.
    using LinkListener = std::function<void (bool linked)>;
    void setLinkListener (LinkListener listener);
    void setLinked (bool linked);
    bool isLinked() const noexcept { return linked.load(); }

    // Zazoz Uzaver sessions (command 0x50: a code byte and a big-endian 32-bit value)
    /** How the user answers the next questions (accepts by default). */
    void setTotalRecallUser (TotalRecallUser user);
    /** The user answers the question waiting on the display; nothing when none waits. */
    void answerTotalRecall (TotalRecallUser answer);
    /** The last session state reported. */
    std::uint8_t totalRecallState() const;
    /** The instrument's session identifier, 0 = none. */
    std::uint32_t totalRecallSessionId() const;

    /** Storage and kit commands received (0x34, 0x40 to 0x45, 0x50), in order. */
    std::vector<TlSim::PortTransaction> storageCommands() const;

    /** Big-endian record helpers (file info and waveform records). */
    static Bytes makeFileInfo (std::uint32_t id, std::uint32_t fileHash, std::uint32_t fileSize, const std::string& name);
    static Bytes makeWaveform (std::uint32_t id, std::uint32_t fileHash, std::uint32_t fileSize, const Bytes& first, const Bytes& second);

private:
    struct PendingNotification
    {
        std::uint8_t dataType;
        std::uint16_t index;
        std::uint16_t value;
    };

    void forwardPacket (const std::uint8_t* packet, std::size_t length);
    void prepareKeyedRead (std::uint8_t dataType, std::uint32_t first, std::uint32_t second);
    void applyNewTransactions();
    void applyCommandLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out);
    void setPoolEntryLocked (int slot, const Bytes* sound);
    void setLibraryEntryLocked (int position, const Bytes* sound);
    void notify (const std::vector<PendingNotification>& notes);
    void applyTotalRecallLocked (const TlSim::PortTransaction& t, std::vector<PendingNotification>& out);
    void answerQuestionLocked (TotalRecallUser answer, std::size_t readsCountFrom, std::vector<PendingNotification>& out);
    void reportStateLocked (std::uint8_t state, std::vector<PendingNotification>& out);
    /** Kit commands of data type 13: reload, save, clear, load and save into a slot. */
    void applyKitCommandLocked (std::uint8_t command, int slot, std::vector<PendingNotification>& out);
    int activeKitIndexLocked() const;
    /** Sets a track sound's machine type and its machine words to that machine's defaults (and the sound
        setup's type too when asked); false when the type is the current one or the record is missing. */
    bool setMachineLocked (int track, int machineType, bool updateSetup);

    void sendWhileLinked (const std::vector<std::uint8_t>& block);

    TlSim::DataPortInstrument instrument;
    std::mutex senderLock;
    Sender sender;
    LinkListener linkListener;
    std::atomic<bool> linked { true };

    // Held around everything that makes the port send, so that packets leave in the order of their
    // sequence numbers even when answers and notifications come from different threads.
    std::recursive_mutex portMutex;
    mutable std::mutex lock;
    std::vector<std::uint8_t> inbox;
    std::size_t transactionsApplied = 0;
    std::map<std::uint32_t, Bytes> sampleNames;     // by file hash
    std::map<std::uint32_t, Bytes> sampleWaveforms; // by file hash
    std::map<std::uint32_t, Bytes> directoryListings;
    std::map<std::uint32_t, Bytes> fileNames;
    std::map<int, Bytes> poolSounds;
    std::map<int, Bytes> librarySounds;
    std::map<int, Bytes> storedKitSounds;
    bool listingsHeld = false;
    std::vector<Bytes> heldListingRequests;

    // Session steps, each waiting for the next thing the editor does.
    enum class RecallStep
    {
        idle,
        askingNewSession,
        askingRecall,
        awaitingSessionRead, // the identifier notified; waiting for the editor's read of it
        awaitingProjectRead,
        awaitingProjectWrite,
    };
    TotalRecallUser recallUser = TotalRecallUser::accepts;
    RecallStep recallStep = RecallStep::idle;
    std::uint8_t recallState = 0;
    std::uint32_t recallSession = 0;
    std::uint32_t offeredSession = 0;
    std::uint8_t stateAfterSessionRead = 0;
    std::size_t sessionReadsCountFrom = 0; // log index of the first read sent after the notification
    std::size_t batchEnd = 0;              // log size of the batch being applied
};
} // namespace SimKorrim
