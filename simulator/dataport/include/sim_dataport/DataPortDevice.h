#pragma once
// A simulated instrument behind its data port, as far as every instrument with a device model works
// alike: records by data type and argument, the project sound pool and sound library with their
// listings (held back on request), the data link switch, the Zazoz Uzaver session steps, knobs turned
// on the instrument and the writes it received. An instrument adds its own records and commands by
// deriving from it.

#include "sim_dataport/DataPortInstrument.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace TlSim
{
/** The data types every instrument's data port shares. */
enum DataPortDataType : uint8_t
{
    dpTrackSound = 4,
    dpProjectImage = 27,
    dpSoundPool = 35,
    dpSoundPoolListing = 36,
    dpSoundLibrary = 37,
    dpSoundBankListing = 38,
    dpTotalRecallState = 39,
    dpTotalRecallSession = 40,
};

/** How the instrument's user answers a Zazoz Uzaver question on its display. */
enum class TotalRecallUser
{
    accepts,
    keepsOwnProject, // a recalled session keeps the instrument's project (a new session: as accepts)
    declines,
    waits, // no answer until answerTotalRecall()
};

class DataPortDevice
{
public:
    using Bytes = std::vector<uint8_t>;
    using Sender = DataPortInstrument::Sender;

    /** trackCount sound tracks; a pool of 128 slots; a library of bankCount banks of 256 positions. */
    DataPortDevice (int trackCount, int bankCount, Sender sender = {});
    virtual ~DataPortDevice();

    void setSender (Sender sender);

    /** Bytes the editor wrote, as they come. */
    void receive (const uint8_t* data, size_t length);

    /** The data port (its log of received transactions, faults, raw sends). */
    DataPortInstrument& port() { return instrument; }

    /** The current record of a data type and argument, in the instrument's byte order. */
    Bytes record (uint8_t dataType, uint16_t argument = 0) const;
    void setRecord (uint8_t dataType, uint16_t argument, Bytes bytes);

    int getNumTracks() const noexcept { return trackCount; }
    int getNumBanks() const noexcept { return bankCount; }

    // Changes made on the instrument
    /** Any notification (command 0x30) with its three words. */
    void emitNotification (uint8_t dataType, uint16_t index, uint16_t parameter, uint16_t value);
    /** A knob turned: a parameter notification of the data type (an instrument may also change its
        record). */
    virtual void turnKnob (uint8_t dataType, uint16_t index, uint16_t transmitNumber, uint16_t value);
    /** A sound saved to the pool from the instrument's own menu. */
    void saveSoundToPool (int track, int poolSlot);
    void setTotalRecallState (uint8_t state);

    // Listings not read yet: pool and bank listing requests stay unanswered until released.
    void holdListings (bool hold);
    /** Answers the held listing requests, in the order they came. */
    void releaseListings();
    size_t numHeldListingRequests() const;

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
    uint8_t totalRecallState() const;
    /** The instrument's session identifier, 0 = none. */
    uint32_t totalRecallSessionId() const;

    /** Record writes received (command 0x10), in order. */
    std::vector<PortTransaction> receivedWrites() const;

    /** The private data the instrument sends beside the next frames of its audio (second-generation
        instruments), appended to out; none here. Called under the USB instrument's lock: an
        instrument keeps its stream under a lock of its own and calls nothing else. */
    virtual void streamPrivateData (size_t frames, Bytes& out) { (void) frames, (void) out; }
    /** Storage and kit commands received (0x34, 0x40 to 0x45, 0x50), in order. */
    std::vector<PortTransaction> storageCommands() const;

protected:
    struct PendingNotification
    {
        uint8_t dataType;
        uint16_t index;
        uint16_t value;
        uint16_t parameter = 0; // the object id of a value notification
    };

    /** A whole packet from the editor before the port sees it (request channel reads of records
        answered by payload are prepared here); under the port lock. */
    virtual void preparePacket (const uint8_t* packet, size_t length) { (void) packet, (void) length; }
    /** The instrument's own handling of a received transaction, realtime items included; true when it
        handled it (the shared handling, which realtime items never reach, is then skipped). Under lock. */
    virtual bool applyOwnCommandLocked (const PortTransaction& t, std::vector<PendingNotification>& out)
    {
        (void) t, (void) out;
        return false;
    }

    /** The notification codes of the Zazoz Uzaver steps: the session state and the changed session
        identifier (39 and 40 unless an instrument numbers them otherwise). The identifier itself
        stays the record of data type 40. */
    void setTotalRecallCodes (uint8_t stateCode, uint8_t sessionCode);

    void setPoolEntryLocked (int slot, const Bytes* sound);
    void setLibraryEntryLocked (int position, const Bytes* sound);
    void notify (const std::vector<PendingNotification>& notes);
    bool validTrack (uint32_t track) const noexcept { return track < (uint32_t) trackCount; }
    int numLibraryPositions() const noexcept { return bankCount * 256; }

    /** The 16-byte sound name at offset of a record. */
    static std::string nameAt (const Bytes& record, size_t offset);
    static void putName (Bytes& b, size_t offset, const std::string& name);
    static void putBe32At (Bytes& b, size_t offset, uint32_t v);
    /** Where a sound record holds its name (magic, version, tags before it). */
    static constexpr size_t soundNameOffset = 12;

    DataPortInstrument instrument;
    // Held around everything that makes the port send, so that packets leave in the order of their
    // sequence numbers even when answers and notifications come from different threads.
    std::recursive_mutex portMutex;
    mutable std::mutex lock;
    std::map<int, Bytes> poolSounds;
    std::map<int, Bytes> librarySounds;

private:
    void sendWhileLinked (const std::vector<uint8_t>& block);
    void forwardPacket (const uint8_t* packet, size_t length);
    void applyNewTransactions();
    void applyCommandLocked (const PortTransaction& t, std::vector<PendingNotification>& out);
    void applyTotalRecallLocked (const PortTransaction& t, std::vector<PendingNotification>& out);
    void answerQuestionLocked (TotalRecallUser answer, size_t readsCountFrom, std::vector<PendingNotification>& out);
    void reportStateLocked (uint8_t state, std::vector<PendingNotification>& out);

    const int trackCount;
    const int bankCount;
    std::mutex senderLock;
    Sender sender;
    LinkListener linkListener;
    std::atomic<bool> linked { true };

    std::vector<uint8_t> inbox;
    size_t transactionsApplied = 0;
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
    uint8_t recallStateCode = dpTotalRecallState;
    uint8_t recallSessionCode = dpTotalRecallSession;
    TotalRecallUser recallUser = TotalRecallUser::accepts;
    RecallStep recallStep = RecallStep::idle;
    uint8_t recallState = 0;
    uint32_t recallSession = 0;
    uint32_t offeredSession = 0;
    uint8_t stateAfterSessionRead = 0;
    size_t sessionReadsCountFrom = 0; // log index of the first read sent after the notification
    size_t batchEnd = 0;              // log size of the batch being applied
};
} // namespace TlSim
