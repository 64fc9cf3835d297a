/*
 * Feeds hand-built listings to the model's sound pool, sound library, sample directory and kit
 * name builder, and checks the entries that come out. No instrument or data worker takes part: the
 * stores get a null pointer, or a recorder that notes the calls made to it. The remaining tests
 * cover the decoding of sample file information and the order in which total recall listeners are
 * told of changes. Tests share no state, as each builds its own objects.
 */
#include "korrim_model/KorrimInterface.h"
#include "korrim_model/SoundStore.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Korrim;

namespace
{
TlAsyncListingEntry listingEntry (uint8_t slot, uint8_t flag, uint16_t position, uint32_t value, const char* name)
{
    TlAsyncListingEntry e;
    // Clears the fields not set below, so an entry never carries leftover stack bytes.
    std::memset (&e, 0, sizeof e);
    e.slot = slot;
    e.flag = flag;
    e.position = position;
    e.value = value;
    std::strncpy (e.name, name, sizeof e.name);
    return e;
}

// Turns each call into text with its arguments in the order given, and 0 where there is no second
// one, so a single comparison checks calls, arguments and order. Every request reports success.
struct RecordingLibrary : MachineSoundLibraryIfc
{
    std::vector<std::string> calls;
    bool saveTrackSoundToLibrary (int t, int p) override { return log ("save", t, p); }
    bool loadLibrarySoundToTrack (int t, int p) override { return log ("load", t, p); }
    bool copyPoolSoundToLibrary (int s, int p) override { return log ("copyToLibrary", s, p); }
    bool copyLibrarySoundToPool (int p, int s) override { return log ("copyToPool", p, s); }
    bool removeLibrarySound (int p) override { return log ("remove", p, 0); }
    void updateSoundLibraryBankAsync (int bank) override { log ("bank", bank, 0); }
    bool log (const char* what, int a, int b)
    {
        calls.push_back (std::string (what) + " " + std::to_string (a) + " " + std::to_string (b));
        return true;
    }
};

// Logs the listener's id times ten plus a digit for the event: 1 for active, 2 for session id, 3
// for project data. Listener 2 hearing of a new session id logs 22.
struct Listener : TotalRecallState::Listener
{
    Listener (std::vector<int>& log, int id, TotalRecallState* removeOnCall = nullptr) : log (log), id (id), state (removeOnCall) {}
    void onTotalRecallActiveChanged() override { log.push_back (id * 10 + 1); }
    void onTotalRecallSessionIdChanged() override
    {
        log.push_back (id * 10 + 2);
        // Leaves the list from inside the callback, so the state's list changes while it is being
        // walked.
        if (state != nullptr)
            state->removeListener (this);
    }
    void onTotalRecallProjectDataChanged() override { log.push_back (id * 10 + 3); }
    std::vector<int>& log;
    int id;
    TotalRecallState* state;
};

class SoundStore : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInit;
};
} // namespace

TEST_F (SoundStore, PoolEntriesFromTheListing)
{
    // Slot 0xFF marks an unused position. The entry keeps it as 255, which differs from the -1 of
    // a pool position that was never filled.
    const auto empty = makeListingEntry (listingEntry (0xFF, 0, 0, 0, ""));
    EXPECT_FALSE (empty.used);
    EXPECT_EQ (empty.slot, 255);
    const auto full = makeListingEntry (listingEntry (3, 1, 777, 258, "KICK"));
    EXPECT_TRUE (full.used);
    EXPECT_TRUE (full.flag);
    EXPECT_EQ (full.slot, 3);
    EXPECT_EQ (full.name, "KICK");
    EXPECT_EQ (full.value, 258);

    SoundPool pool (nullptr);
    EXPECT_EQ (pool.getEntries().size(), 128u);
    EXPECT_EQ (pool.getEntry (5).slot, -1);
    std::vector<SoundPool::Entry> two { full, full };
    pool.setEntries (two);
    EXPECT_EQ (pool.getEntry (1).name, "KICK");
    // Position 2 lies past the two entries given, so it reads as a default entry.
    EXPECT_EQ (pool.getEntry (2).slot, -1);
}

TEST_F (SoundStore, BankListingChangesOnlyThePositionsItNames)
{
    RecordingLibrary recorder;
    SoundLibrary library (&recorder);
    EXPECT_EQ (library.getEntry (300).position, 300);
    auto listing = std::make_unique<TlAsyncSoundBankListing>();
    // Fills positions 256 to 511, which are bank 1.
    for (int i = 0; i < 256; ++i)
        listing->entries[i] = listingEntry (static_cast<uint8_t> (i), 0, static_cast<uint16_t> (256 + i), 1, "B");
    // Replaces the entry that named position 511, so that position stays unused. Position 5000 is
    // past the end and lands on the last one, 4095.
    listing->entries[255] = listingEntry (7, 0, 5000, 2, "TOP");
    library.setBankEntries (*listing);
    EXPECT_TRUE (library.getEntry (256).used);
    EXPECT_EQ (library.getEntry (510).name, "B");
    EXPECT_FALSE (library.getEntry (511).used);
    EXPECT_FALSE (library.getEntry (255).used);
    EXPECT_EQ (library.getEntry (4095).name, "TOP");

    library.saveTrackSound (2, 300);
    library.clearSlot (4095);
    // Each change is followed by a refresh of the bank it touched: 300 / 256 gives bank 1 and 4095
    // / 256 gives bank 15.
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "save 2 300", "bank 1 0", "remove 4095 0", "bank 15 0" }));
}

TEST_F (SoundStore, ListingsKnowWhetherTheyWereRead)
{
    SoundPool pool (nullptr);
    EXPECT_FALSE (pool.isListingRead());
    pool.setEntries ({});
    EXPECT_TRUE (pool.isListingRead()) << "an empty listing is a listing read";

    SoundLibrary library (nullptr);
    auto listing = std::make_unique<TlAsyncSoundBankListing>();
    // Positions 512 to 767 are bank 2. All its entries are unused, yet the bank must still count
    // as read.
    for (int i = 0; i < 256; ++i)
        listing->entries[i] = listingEntry (0xFF, 0, static_cast<uint16_t> (512 + i), 0, "");
    listing->entries[9] = listingEntry (7, 0, 5000, 2, "TOP"); // out of range: names no bank
    library.setBankEntries (*listing);
    // Banks run from 0 to 15, so -1 and 16 test both sides of the range and must give false.
    for (int bank : { -1, 0, 1, 2, 3, 15, 16 })
        EXPECT_EQ (library.isBankRead (bank), bank == 2) << bank;
}

TEST_F (SoundStore, DirectoryListings)
{
    SampleFileSystem fs (nullptr);
    auto listing = std::make_unique<TlAsyncSampleFsDirListing>();
    std::memset (listing.get(), 0, sizeof (TlAsyncSampleFsDirListing));
    auto entry = [&] (int i, uint32_t id, uint8_t kind)
    {
        listing->entries[i].words[0] = id;
        listing->entries[i].words[1] = id * 100;
        listing->entries[i].bytes[0] = kind;
    };
    // The first header word is the directory's id and the second its number of entries. Kind 2 is
    // the parent link, 1 a directory and 0 a file.
    listing->header[0] = 2;
    listing->header[1] = 3;
    entry (0, 5, 2);
    entry (1, 9, 1);
    entry (2, 10, 0);
    auto missing = fs.setDirectoryListing (*listing);
    // Returns the ids that have no cached name yet. The parent link 5 is among them, although
    // directory 2 is the root and its entries leave that link out.
    EXPECT_EQ (missing, (std::vector<uint32_t> { 5, 9, 10 }));
    auto entries = fs.getEntries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].id, 9u);
    EXPECT_TRUE (entries[0].isDirectory);
    EXPECT_EQ (entries[1].id, 10u);
    EXPECT_EQ (entries[1].fileHash, 1000u);
    EXPECT_FALSE (entries[1].isDirectory);
    // The placeholder shows until a name for the id is in the cache.
    EXPECT_EQ (entries[1].getName(), "<wait>");

    // Elsewhere the parent link stays; an id of 0 is the root.
    listing->header[0] = 9;
    listing->header[1] = 1;
    entry (0, 0, 2);
    // With a name cached under the listed id 0, nothing is reported missing, while the entry
    // itself reads as id 2, the root.
    fs.getNameCache().setName (0, "..");
    EXPECT_TRUE (fs.setDirectoryListing (*listing).empty());
    entries = fs.getEntries();
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_TRUE (entries[0].isParent);
    EXPECT_EQ (entries[0].id, 2u);

    // A full listing is kept whole; a count beyond it empties the listing.
    listing->header[1] = 512;
    // Entries 1 and 2 still hold ids 9 and 10 from the first listing. The rest have id 0, which
    // has a name by now, so only those two are missing.
    EXPECT_EQ (fs.setDirectoryListing (*listing), (std::vector<uint32_t> { 9, 10 }));
    EXPECT_EQ (fs.getEntries().size(), 512u);
    listing->header[1] = 513;
    fs.setDirectoryListing (*listing);
    EXPECT_TRUE (fs.getEntries().empty());
    listing->header[1] = 0;
    fs.setDirectoryListing (*listing);
    EXPECT_TRUE (fs.getEntries().empty());
}

TEST_F (SoundStore, FileInfoNames)
{
    TlAsyncSampleFsFileInfo info;
    std::memset (&info, 0, sizeof info);
    auto* raw = reinterpret_cast<uint8_t*> (&info);
    // The length byte sits at offset 16 and the text starts at 17. A length of 4 cuts "KICK 01" to
    // "KICK".
    raw[16] = 4; // length byte
    std::memcpy (raw + 17, "KICK 01", 7);
    EXPECT_EQ (fileInfoName (info), "KICK");
    // A length beyond the text adds nothing: the zeros after the seven characters are not taken
    // into the name.
    raw[16] = 200;
    EXPECT_EQ (fileInfoName (info), "KICK 01");

    // The header words are big-endian: bytes 0, 0, 0x12, 0x34 become 0x1234, and a leading 0xFF
    // becomes the top byte of the last word.
    const uint8_t deviceHeader[16] = { 0, 0, 0, 1, 0, 0, 0x12, 0x34, 0, 0, 0, 0, 0xFF, 0, 0, 0 };
    uint32_t words[4];
    uint32_t in[4];
    std::memcpy (in, deviceHeader, 16);
    byteSwapSampleInfoHeader (in, words);
    EXPECT_EQ (words[0], 1u);
    EXPECT_EQ (words[1], 0x1234u);
    EXPECT_EQ (words[3], 0xFF000000u);
}

TEST_F (SoundStore, TotalRecallListenersRunLastToFirst)
{
    TotalRecallState state;
    std::vector<int> log;
    Listener a (log, 1, &state), b (log, 2);
    state.addListener (&a);
    state.addListener (&b);
    // Adding a listener again has no effect, otherwise a would appear twice in the log below.
    state.addListener (&a);
    state.setSessionId (0x1234);
    EXPECT_EQ (state.getSessionId(), 0x1234u);
    EXPECT_EQ (log, (std::vector<int> { 22, 12 })); // and a removed itself
    log.clear();
    state.setState (2);
    juce::MemoryBlock image ("abc", 3);
    state.setProjectData (image);
    // Only b is left, so each change is logged once: 21 for the state, 23 for the project data.
    EXPECT_EQ (log, (std::vector<int> { 21, 23 }));
    EXPECT_EQ (state.getProjectData(), image);
}

TEST_F (SoundStore, KitNamesNumberEveryKit)
{
    auto listing = std::make_unique<TlAsyncKitNameListing>();
    // Zeroed names count as empty and show as "--" after their number.
    std::memset (listing.get(), 0, sizeof (TlAsyncKitNameListing));
    std::memcpy (listing->names[1], "ROCK", 4);
    std::memcpy (listing->names[127], "ABCDEFGHIJKLMNOP", 16);
    const auto names = KorrimInterface::buildKitNames (*listing);
    ASSERT_EQ (names.size(), 128);
    EXPECT_EQ (names[0], "001 --");
    EXPECT_EQ (names[1], "002 ROCK");
    // Numbers start at one and have three digits, so index 127 becomes "128". All sixteen
    // characters of the name are kept.
    EXPECT_EQ (names[127], "128 ABCDEFGHIJKLMNOP");
}
