/*
 * Simulates the instrument side of the data port on top of a port object that handles the protocol
 * itself. Editor bytes are cut into packets, handed to the port, and the transactions it then logs
 * are applied to the sound pool, the library and the session steps. The resulting notifications
 * are collected while the state is locked and sent once it is released. What the port sends leaves
 * through one function that drops it while the link is down. Where both are needed, portMutex is
 * taken before lock, and taking them the other way round could deadlock.
 */
#include "sim_dataport/DataPortDevice.h"

#include "zandorix/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace TlSim
{
namespace
{
// A packet is this header plus at most 995 chunk bytes, 1023 in all. receive() takes a larger
// announced chunk as a sign that it is not at a packet boundary.
constexpr size_t kHeaderSize = 28;
constexpr size_t kMaxChunk = 995;
// Entry layout as written below: byte 0 is the slot or 0xFF for unused, bytes 2 and 3 the library
// position, bytes 4 to 7 a big-endian word, bytes 8 to 23 the name.
constexpr size_t kListingEntrySize = 24;
constexpr int kPoolSlots = 128;
constexpr uint8_t kCommandRead = 0x20;
constexpr uint8_t kCommandWrite = 0x10;
constexpr uint8_t kCommandTotalRecall = 0x50;

// Zazoz Uzaver codes the editor sends and the states the instrument reports.
constexpr uint8_t kRecallStop = 3;
constexpr uint8_t kRecallNewSession = 4;
constexpr uint8_t kRecallStoredSession = 7;
constexpr uint8_t kRecallProjectFollows = 11;
constexpr uint8_t kRecallProjectReadFollows = 12;
// How codes lead to states: 4 gives 5 and then 6; 7 gives 8 and then 9 or 10; 11 and 12 are echoed
// as states and end in 2; 3 gives 0. A declined question gives 3.
constexpr uint8_t kStateNone = 0;
constexpr uint8_t kStateActive = 2;
constexpr uint8_t kStateAborted = 3;
constexpr uint8_t kStateConfirmNew = 5;
constexpr uint8_t kStateNewAccepted = 6;
constexpr uint8_t kStateAcceptRecall = 8;
constexpr uint8_t kStateRecallAccepted = 9;
constexpr uint8_t kStateRecallKeepsOwn = 10;
constexpr uint8_t kStateReceivingProject = 11;
constexpr uint8_t kStateSendingProject = 12;
} // namespace

// Members are initialised in declaration order, so the port exists before the sender and its lock.
// The lambda only captures this, and it must not be called until those members are built.
DataPortDevice::DataPortDevice (int tracks, int banks, Sender s)
    : instrument ([this] (const std::vector<uint8_t>& block) { sendWhileLinked (block); }),
      trackCount (tracks),
      bankCount (banks),
      sender (std::move (s))
{
    // Empty listings: every entry unused (0xFF), a library entry with its position.
    Bytes pool (kPoolSlots * kListingEntrySize, 0);
    for (int slot = 0; slot < kPoolSlots; ++slot)
        pool[(size_t) slot * kListingEntrySize] = 0xFF;
    instrument.setObject (dpSoundPoolListing, 0, std::move (pool));
    for (int bank = 0; bank < bankCount; ++bank)
    {
        Bytes listing (256 * kListingEntrySize, 0);
        for (int i = 0; i < 256; ++i)
        {
            // Entry 5 of bank 1 is position 261, stored as 0x01 0x05, so even an unused entry
            // tells its place in the library.
            const int position = bank * 256 + i;
            auto* entry = listing.data() + (size_t) i * kListingEntrySize;
            entry[0] = 0xFF;
            entry[2] = static_cast<uint8_t> (position >> 8);
            entry[3] = static_cast<uint8_t> (position);
        }
        instrument.setObject (dpSoundBankListing, (uint16_t) bank, std::move (listing));
    }
    instrument.setObject (dpTotalRecallSession, 0, { 0x00, 0x00, 0x00, 0x00 });
    // The fill pattern runs 3, 10, 17 and so on and repeats after 256 bytes, so a shifted or
    // swapped piece shows up unless it moved by a multiple of 256. At 4096 bytes the image cannot
    // fit one uncompressed packet.
    Bytes image (4096);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t> (i * 7 + 3);
    instrument.setObject (dpProjectImage, 0, image);
}

DataPortDevice::~DataPortDevice() = default;

// A name that uses all 16 bytes has no terminating zero, so the length search is bounded. A record
// too short to hold the field gives an empty name.
std::string DataPortDevice::nameAt (const Bytes& record, size_t offset)
{
    if (record.size() < offset + 16)
        return {};
    const char* p = reinterpret_cast<const char*> (record.data() + offset);
    return std::string (p, strnlen (p, 16));
}

void DataPortDevice::putName (Bytes& b, size_t offset, const std::string& name)
{
    if (offset + 16 > b.size())
        return;
    // The whole field is zeroed first, or a short name would keep the tail of a longer one before
    // it. Names over 16 bytes are cut.
    std::fill (b.begin() + static_cast<long> (offset), b.begin() + static_cast<long> (offset + 16), 0);
    std::memcpy (b.data() + offset, name.data(), std::min<size_t> (16, name.size()));
}

void DataPortDevice::putBe32At (Bytes& b, size_t offset, uint32_t v)
{
    if (offset + 4 > b.size())
        return;
    Zandorix::writeBe32 (b.data() + offset, v);
}

void DataPortDevice::setSender (Sender s)
{
    const std::lock_guard<std::mutex> l (senderLock);
    sender = std::move (s);
}

// The sender is copied under its lock and called outside it, so it may itself replace the sender
// without deadlocking. Blocks produced while unlinked are dropped, not queued for later.
void DataPortDevice::sendWhileLinked (const std::vector<uint8_t>& block)
{
    Sender current;
    {
        const std::lock_guard<std::mutex> l (senderLock);
        current = sender;
    }
    if (linked && current)
        current (block);
}

void DataPortDevice::setLinkListener (LinkListener listener)
{
    const std::lock_guard<std::mutex> l (senderLock);
    linkListener = std::move (listener);
}

// Holding portMutex makes the change wait until a receive() on another thread has finished, so a
// batch is not split by it. The listener runs after the locks taken here are released and may call
// back into the device.
void DataPortDevice::setLinked (bool nowLinked)
{
    LinkListener listener;
    {
        const std::lock_guard<std::recursive_mutex> port (portMutex);
        // The exchange returns the previous state, so setting the same state twice neither clears
        // the inbox nor calls the listener again.
        if (linked.exchange (nowLinked) == nowLinked)
            return;
        // A packet torn by the link going down never completes.
        const std::lock_guard<std::mutex> l (lock);
        inbox.clear();
    }
    {
        const std::lock_guard<std::mutex> l (senderLock);
        listener = linkListener;
    }
    if (listener)
        listener (nowLinked);
}

DataPortDevice::Bytes DataPortDevice::record (uint8_t dataType, uint16_t argument) const { return instrument.object (dataType, argument); }

// Only the port's store changes. The pool and library maps stay as they are, so a listing set here
// does not give the load and copy commands a sound to use.
void DataPortDevice::setRecord (uint8_t dataType, uint16_t argument, Bytes bytes)
{
    instrument.setObject (dataType, argument, std::move (bytes));
}

//==============================================================================
void DataPortDevice::receive (const uint8_t* data, size_t length)
{
    // Held until the answers and notifications of this call are out, which keeps another thread's
    // notification from slipping in between.
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    if (!linked)
        return;
    // Packets are collected first and forwarded after lock is released, because forwardPacket()
    // takes the same non-recursive lock.
    std::vector<Bytes> packets;
    Bytes unsplit;
    {
        const std::lock_guard<std::mutex> l (lock);
        inbox.insert (inbox.end(), data, data + length);
        size_t pos = 0;
        while (inbox.size() - pos >= kHeaderSize)
        {
            const uint8_t* h = inbox.data() + pos;
            // The chunk length is big-endian: 0x03 0xE3 is 995.
            const size_t chunk = (size_t (h[22]) << 8) | h[23];
            // The mask leaves the three channel bits free, so 0xE0 to 0xE7 pass as a first byte.
            if ((h[0] & 0xF8) != 0xE0 || chunk > kMaxChunk)
            {
                // Not a packet boundary: the port itself reports and resynchronises.
                unsplit.assign (inbox.begin() + static_cast<long> (pos), inbox.end());
                // The rest counts as consumed, so the inbox ends up empty and the next call starts
                // afresh. These bytes bypass forwardPacket(), so no listing request among them is
                // held.
                pos = inbox.size();
                break;
            }
            // An incomplete packet stays in the inbox until later bytes complete it.
            if (inbox.size() - pos < kHeaderSize + chunk)
                break;
            packets.emplace_back (inbox.begin() + static_cast<long> (pos), inbox.begin() + static_cast<long> (pos + kHeaderSize + chunk));
            pos += kHeaderSize + chunk;
        }
        inbox.erase (inbox.begin(), inbox.begin() + static_cast<long> (pos));
    }
    for (const auto& p : packets)
        forwardPacket (p.data(), p.size());
    // Sent after the whole packets, since these bytes came behind them in the stream.
    if (!unsplit.empty())
        instrument.receive (unsplit.data(), unsplit.size());
    applyNewTransactions();
}

void DataPortDevice::forwardPacket (const uint8_t* packet, size_t length)
{
    // The low three bits are the channel. Channel 0 carries realtime items, so it is not searched
    // for listing requests. Reading bytes 14 and 15 below relies on receive() passing at least a
    // full header.
    const bool requestChannel = (packet[0] & 0x07) != 0;
    const uint8_t command = packet[14];
    const uint8_t dataType = packet[15];
    if (requestChannel && command == kCommandRead && (dataType == dpSoundPoolListing || dataType == dpSoundBankListing))
    {
        const std::lock_guard<std::mutex> l (lock);
        if (listingsHeld)
        {
            // The packet is copied because the caller's buffer is gone by the time of the release.
            // Until then the port does not see it, so it is neither answered nor logged.
            heldListingRequests.emplace_back (packet, packet + length);
            return;
        }
    }
    preparePacket (packet, length);
    instrument.receive (packet, length);
}

std::vector<PortTransaction> DataPortDevice::receivedWrites() const { return instrument.receivedWithCommand (kCommandWrite); }

std::vector<PortTransaction> DataPortDevice::storageCommands() const
{
    std::vector<PortTransaction> out;
    for (auto& t : instrument.received())
        if (t.command == 0x34 || (t.command >= 0x40 && t.command <= 0x45) || t.command == 0x50)
            out.push_back (t);
    return out;
}

void DataPortDevice::applyNewTransactions()
{
    // The log grows across calls and transactionsApplied is the index of the first entry not yet
    // applied: with 5 applied and 7 logged, entries 5 and 6 are handled now.
    const auto log = instrument.received();
    std::vector<PendingNotification> notes;
    {
        const std::lock_guard<std::mutex> l (lock);
        if (log.size() < transactionsApplied)
        {
            transactionsApplied = 0; // the log was cleared
            // This is a log index too. Left at its old value, it would make the session step
            // ignore valid reads in the restarted log.
            sessionReadsCountFrom = 0;
        }
        // Set before the loop, because a session question answered inside the batch needs to know
        // where the batch ends.
        batchEnd = log.size();
        // Realtime items (channel 0) only reach the instrument's own handling.
        for (; transactionsApplied < log.size(); ++transactionsApplied)
            if (!applyOwnCommandLocked (log[transactionsApplied], notes) && (log[transactionsApplied].channelByte & 0x0F) != 0)
                applyCommandLocked (log[transactionsApplied], notes);
    }
    // Sent with lock released, so a sender that calls back into the device can take it.
    notify (notes);
}

void DataPortDevice::notify (const std::vector<PendingNotification>& notes)
{
    // PendingNotification lists value before parameter, the reverse of this call. A three-item
    // initialiser such as { type, 3, 7 } therefore means index 3, value 7, parameter 0.
    for (const auto& n : notes)
        instrument.emitNotification (n.dataType, 0, n.index, n.parameter, n.value);
}

// Reads the listing, changes one entry and stores it back, so the caller must hold lock or a
// concurrent change could be lost. Slot 5 occupies bytes 120 to 143. A null sound marks the entry
// unused and blanks its name.
void DataPortDevice::setPoolEntryLocked (int slot, const Bytes* sound)
{
    auto listing = instrument.object (dpSoundPoolListing, 0);
    const size_t at = static_cast<size_t> (slot) * kListingEntrySize;
    if (at + kListingEntrySize > listing.size())
        return;
    listing[at] = sound != nullptr ? static_cast<uint8_t> (slot) : 0xFF;
    listing[at + 1] = 0;
    listing[at + 2] = 0;
    listing[at + 3] = 0;
    putBe32At (listing, at + 4, sound != nullptr ? 1u : 0u);
    putName (listing, at + 8, sound != nullptr ? nameAt (*sound, soundNameOffset) : std::string());
    instrument.setObject (dpSoundPoolListing, 0, listing);
}

void DataPortDevice::setLibraryEntryLocked (int position, const Bytes* sound)
{
    // Each bank has its own listing record: position 261 is in bank 1, entry 5, at byte 120.
    const auto bank = static_cast<uint16_t> (position / 256);
    auto listing = instrument.object (dpSoundBankListing, bank);
    const size_t at = static_cast<size_t> (position % 256) * kListingEntrySize;
    if (at + kListingEntrySize > listing.size())
        return;
    // 0xFF marks an unused entry, so a used one's slot byte stays below it, also at the bank's last position.
    listing[at] = sound != nullptr ? static_cast<uint8_t> (std::min (position % 256, 0xFE)) : 0xFF;
    listing[at + 1] = 0;
    // The position is written for unused entries too, matching the listings built by the
    // constructor.
    listing[at + 2] = static_cast<uint8_t> (position >> 8);
    listing[at + 3] = static_cast<uint8_t> (position);
    putBe32At (listing, at + 4, sound != nullptr ? static_cast<uint32_t> (position) : 0u);
    putName (listing, at + 8, sound != nullptr ? nameAt (*sound, soundNameOffset) : std::string());
    instrument.setObject (dpSoundBankListing, bank, listing);
}

void DataPortDevice::applyCommandLocked (const PortTransaction& t, std::vector<PendingNotification>& out)
{
    // Save, load and copy carry two words, source first and destination second. A shorter payload
    // leaves both at 0, which is a valid track and slot, so those cases must test hasPair before
    // using them.
    const bool hasPair = t.payload.size() >= 8;
    const uint32_t first = hasPair ? Zandorix::readBe32 (t.payload.data()) : 0;
    const uint32_t second = hasPair ? Zandorix::readBe32 (t.payload.data() + 4) : 0;
    const uint32_t positions = (uint32_t) numLibraryPositions();

    switch (t.command)
    {
        case kCommandWrite:
            // The port has stored the whole project by now.
            if (t.dataType == dpProjectImage && t.argument == 0 && recallStep == RecallStep::awaitingProjectWrite)
            {
                recallStep = RecallStep::idle;
                reportStateLocked (kStateActive, out);
            }
            break;
        case kCommandRead:
            // Logged once the port has answered it.
            if (t.argument != 0)
                break;
            // transactionsApplied is the index of the entry being applied. If the identifier
            // changed in a batch ending at 10, reads at 8 and 9 were answered with the old value
            // and are passed over, while one at 10 counts.
            if (t.dataType == dpTotalRecallSession && recallStep == RecallStep::awaitingSessionRead &&
                transactionsApplied >= sessionReadsCountFrom)
            {
                recallStep = RecallStep::idle;
                reportStateLocked (stateAfterSessionRead, out);
            }
            else if (t.dataType == dpProjectImage && recallStep == RecallStep::awaitingProjectRead)
            {
                // No index test is needed here: the editor's own code starts this step, and
                // entries are applied in log order, so a read reached now came after it.
                recallStep = RecallStep::idle;
                reportStateLocked (kStateActive, out);
            }
            break;
        case kCommandTotalRecall: applyTotalRecallLocked (t, out); break;
        // The first word is the track, the second the slot or position. The sound is stored as a
        // copy, so later edits of the track leave it alone. Values out of range are ignored
        // without a notification.
        case 0x44: // save
            if (t.dataType == dpSoundPool && hasPair && validTrack (first) && second < kPoolSlots)
            {
                const auto sound = instrument.object (dpTrackSound, static_cast<uint16_t> (first));
                poolSounds[static_cast<int> (second)] = sound;
                setPoolEntryLocked (static_cast<int> (second), &sound);
                out.push_back ({ dpSoundPoolListing, 0, 0 });
            }
            else if (t.dataType == dpSoundLibrary && hasPair && validTrack (first) && second < positions)
            {
                const auto sound = instrument.object (dpTrackSound, static_cast<uint16_t> (first));
                librarySounds[static_cast<int> (second)] = sound;
                setLibraryEntryLocked (static_cast<int> (second), &sound);
                out.push_back ({ dpSoundBankListing, 0, static_cast<uint16_t> (second) });
            }
            break;
        // Here the first word is the slot or position and the second the track. The count() test
        // keeps the map lookup from creating an empty sound for a slot that has none.
        case 0x43: // load
            if (t.dataType == dpSoundPool && hasPair && validTrack (second) && poolSounds.count (static_cast<int> (first)))
            {
                instrument.setObject (dpTrackSound, static_cast<uint16_t> (second), poolSounds[static_cast<int> (first)]);
                out.push_back ({ dpTrackSound, static_cast<uint16_t> (second), 0 });
            }
            else if (t.dataType == dpSoundLibrary && hasPair && validTrack (second) && librarySounds.count (static_cast<int> (first)))
            {
                instrument.setObject (dpTrackSound, static_cast<uint16_t> (second), librarySounds[static_cast<int> (first)]);
                out.push_back ({ dpTrackSound, static_cast<uint16_t> (second), 0 });
            }
            break;
        // The slot comes from the argument, not the payload. Clearing an empty slot is accepted
        // and still notified.
        case 0x42: // clear
            if (t.dataType == dpSoundPool && t.argument < kPoolSlots)
            {
                poolSounds.erase (t.argument);
                setPoolEntryLocked (t.argument, nullptr);
                out.push_back ({ dpSoundPoolListing, 0, 0 });
            }
            else if (t.dataType == dpSoundLibrary && t.argument < positions)
            {
                librarySounds.erase (t.argument);
                setLibraryEntryLocked (t.argument, nullptr);
                out.push_back ({ dpSoundBankListing, 0, t.argument });
            }
            break;
        // The data type names the source: pool to library, or library to pool. Only the
        // destination's listing changes, so only that one is notified.
        case 0x45: // copy
            if (t.dataType == dpSoundPool && hasPair && poolSounds.count (static_cast<int> (first)) && second < positions)
            {
                librarySounds[static_cast<int> (second)] = poolSounds[static_cast<int> (first)];
                setLibraryEntryLocked (static_cast<int> (second), &librarySounds[static_cast<int> (second)]);
                out.push_back ({ dpSoundBankListing, 0, static_cast<uint16_t> (second) });
            }
            else if (t.dataType == dpSoundLibrary && hasPair && librarySounds.count (static_cast<int> (first)) && second < kPoolSlots)
            {
                poolSounds[static_cast<int> (second)] = librarySounds[static_cast<int> (first)];
                setPoolEntryLocked (static_cast<int> (second), &poolSounds[static_cast<int> (second)]);
                out.push_back ({ dpSoundPoolListing, 0, 0 });
            }
            break;
        default: break;
    }
}

// Stores the state and queues its notification together, so the stored state can be read slightly
// before the editor hears of it.
void DataPortDevice::reportStateLocked (uint8_t state, std::vector<PendingNotification>& out)
{
    recallState = state;
    out.push_back ({ recallStateCode, 0, state });
}

void DataPortDevice::applyTotalRecallLocked (const PortTransaction& t, std::vector<PendingNotification>& out)
{
    // One code byte and four value bytes are needed: 04 00 00 00 2A asks for a new session with
    // identifier 42. Extra bytes are ignored.
    if (t.dataType != 0 || t.payload.size() < 5)
        return;
    const uint8_t code = t.payload[0];
    const uint32_t value = Zandorix::readBe32 (t.payload.data() + 1);
    switch (code)
    {
        case kRecallNewSession:
        case kRecallStoredSession:
            // Only an offer so far; the current session stays until the question is accepted.
            offeredSession = value;
            recallStep = code == kRecallNewSession ? RecallStep::askingNewSession : RecallStep::askingRecall;
            // Queued before the answer, so the editor sees the question state first even when the
            // user setting answers at once.
            reportStateLocked (code == kRecallNewSession ? kStateConfirmNew : kStateAcceptRecall, out);
            // The identifier's notification leaves after this batch: only reads after it count.
            answerQuestionLocked (recallUser, batchEnd, out);
            break;
        case kRecallProjectReadFollows:
            // A new code replaces whatever step was in progress, here and in the other cases.
            recallStep = RecallStep::awaitingProjectRead;
            reportStateLocked (kStateSendingProject, out);
            break;
        case kRecallProjectFollows:
            recallStep = RecallStep::awaitingProjectWrite;
            reportStateLocked (kStateReceivingProject, out);
            break;
        case kRecallStop:
            recallStep = RecallStep::idle;
            recallSession = 0;
            // The record is cleared before the notification is queued, so a read prompted by it
            // returns zero.
            instrument.setObject (dpTotalRecallSession, 0, { 0, 0, 0, 0 });
            out.push_back ({ recallSessionCode, 0, 0 });
            reportStateLocked (kStateNone, out);
            break;
        default: break;
    }
}

// Does nothing unless a question is open, and leaves it open when the answer is to wait. Accepting
// does not report the accepted state yet: it is kept until the editor has read the new identifier.
void DataPortDevice::answerQuestionLocked (TotalRecallUser answer, size_t readsCountFrom, std::vector<PendingNotification>& out)
{
    const bool newSession = recallStep == RecallStep::askingNewSession;
    if ((!newSession && recallStep != RecallStep::askingRecall) || answer == TotalRecallUser::waits)
        return;
    if (answer == TotalRecallUser::declines)
    {
        // Declining leaves the current session and its record untouched.
        recallStep = RecallStep::idle;
        reportStateLocked (kStateAborted, out);
        return;
    }
    recallSession = offeredSession;
    Bytes id;
    appendBe32 (id, recallSession);
    instrument.setObject (dpTotalRecallSession, 0, std::move (id));
    out.push_back ({ recallSessionCode, 0, 0 });
    // A new session gives 6 even for keepsOwnProject; that answer makes a difference only for a
    // recalled session, 10 instead of 9.
    stateAfterSessionRead = newSession                                   ? kStateNewAccepted
                            : answer == TotalRecallUser::keepsOwnProject ? kStateRecallKeepsOwn
                                                                         : kStateRecallAccepted;
    recallStep = RecallStep::awaitingSessionRead;
    sessionReadsCountFrom = readsCountFrom;
}

void DataPortDevice::setTotalRecallCodes (uint8_t stateCode, uint8_t sessionCode)
{
    const std::lock_guard<std::mutex> l (lock);
    recallStateCode = stateCode;
    recallSessionCode = sessionCode;
}

void DataPortDevice::setTotalRecallUser (TotalRecallUser user)
{
    const std::lock_guard<std::mutex> l (lock);
    recallUser = user;
}

void DataPortDevice::answerTotalRecall (TotalRecallUser answer)
{
    // Taken before lock, in the same order as receive(), and kept until the notifications are out.
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    std::vector<PendingNotification> notes;
    {
        const std::lock_guard<std::mutex> l (lock);
        // Reads the port has logged so far were answered before the identifier changed.
        answerQuestionLocked (answer, instrument.received().size(), notes);
    }
    notify (notes);
}

uint8_t DataPortDevice::totalRecallState() const
{
    const std::lock_guard<std::mutex> l (lock);
    return recallState;
}

uint32_t DataPortDevice::totalRecallSessionId() const
{
    const std::lock_guard<std::mutex> l (lock);
    return recallSession;
}

// Changes only the reported state. The session step and identifier stay, so a step in progress
// continues and may report its own state later.
void DataPortDevice::setTotalRecallState (uint8_t state)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    {
        const std::lock_guard<std::mutex> l (lock);
        recallState = state;
    }
    instrument.emitNotification (recallStateCode, 0, 0, 0, state);
}

//==============================================================================
void DataPortDevice::emitNotification (uint8_t dataType, uint16_t index, uint16_t parameter, uint16_t value)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    instrument.emitNotification (dataType, 0, index, parameter, value);
}

// The transmit number travels as the parameter word. The record is not changed here, so an
// instrument that keeps knob values in it has to override this.
void DataPortDevice::turnKnob (uint8_t dataType, uint16_t index, uint16_t transmitNumber, uint16_t value)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    instrument.emitNotification (dataType, 0, index, transmitNumber, value);
}

void DataPortDevice::saveSoundToPool (int track, int poolSlot)
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    // The same effect as the editor's save command, with negative numbers refused as well because
    // the arguments are signed.
    if (track < 0 || track >= trackCount || poolSlot < 0 || poolSlot >= kPoolSlots)
        return;
    {
        const std::lock_guard<std::mutex> l (lock);
        const auto sound = instrument.object (dpTrackSound, static_cast<uint16_t> (track));
        poolSounds[poolSlot] = sound;
        setPoolEntryLocked (poolSlot, &sound);
    }
    instrument.emitNotification (dpSoundPoolListing, 0, 0, 0, 0);
}

void DataPortDevice::holdListings (bool hold)
{
    const std::lock_guard<std::mutex> l (lock);
    // Switching the hold off does not answer what is already queued. Those requests wait for
    // releaseListings(), while new ones go straight through.
    listingsHeld = hold;
}

void DataPortDevice::releaseListings()
{
    const std::lock_guard<std::recursive_mutex> port (portMutex);
    std::vector<Bytes> held;
    {
        const std::lock_guard<std::mutex> l (lock);
        listingsHeld = false;
        // Swapping empties the queue under lock, so each request is answered once, and the packets
        // can then be sent without holding it.
        held.swap (heldListingRequests);
    }
    // Handed directly to the port, not through forwardPacket(), so they cannot be held a second
    // time.
    for (const auto& p : held)
        instrument.receive (p.data(), p.size());
    // The released reads are now in the log and have to be applied like any others.
    applyNewTransactions();
}

size_t DataPortDevice::numHeldListingRequests() const
{
    const std::lock_guard<std::mutex> l (lock);
    return heldListingRequests.size();
}
} // namespace TlSim
