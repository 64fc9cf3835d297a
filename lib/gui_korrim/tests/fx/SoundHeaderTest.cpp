// The sound page header and its save panel against the simulated drum machine: the packets Reload,
// Clear, Load and the saves send, the name re-read after a reset, the chromatic toggles, the load
// menu's track filter, the save messages and their timing, saves before a listing was read, and the
// box closing on a change of the edited track.

#include "FxTestSupport.h"

#include "gui_korrim/MenuRunner.h"
#include "gui_korrim/SoundNamePanel.h"
#include "gui_machine/CustomCallOutBox.h"
#include "gui_machine/ForegroundWindowProbe.h"
#include "korrim_storage/KorrimParameterIds.h"

#include <algorithm>
#include <cstring>

namespace tltest::fx
{
using namespace Korrim;
using Korrim::TagPanel; // the drum machine's, not the shared base
using R = juce::Rectangle<int>;

namespace
{
constexpr int track = 3;
constexpr std::uint8_t cmdRead = 0x20;

// Searches everything the port has received since the rig started, in order of arrival. The counts
// therefore only grow: a test compares with a count taken earlier, or relies on the command not
// having been sent before.
std::vector<TlSim::PortTransaction> commands (KorrimEditorRig& rig, std::uint8_t command, std::uint8_t dataType)
{
    std::vector<TlSim::PortTransaction> out;
    for (auto& t : rig.device.port().received())
        if (t.command == command && t.dataType == dataType)
            out.push_back (t);
    return out;
}

// Reads four bytes with the highest first, so 00 00 01 01 gives 257. There is no range check: the
// payload must hold at least at + 4 bytes.
std::uint32_t be32 (const std::vector<std::uint8_t>& p, std::size_t at)
{
    return (std::uint32_t (p[at]) << 24) | (std::uint32_t (p[at + 1]) << 16) | (std::uint32_t (p[at + 2]) << 8) | p[at + 3];
}

// Takes the name from the model and not from the header, which makes it an independent value to
// compare the editor's text with.
juce::String soundName (KorrimEditorRig& rig, int t = track)
{
    juce::String name;
    rig.model().getKit().getSound (t).getStringValue (Sound_Name, name);
    return name;
}

// The name field is the 16 bytes from 12 to 27. It is zeroed first, so a shorter name leaves no
// tail of the old one, and name may have at most 16 characters because memcpy does not stop at the
// field's end. The sound is taken by value, so the caller's record stays as it was.
SimKorrim::Bytes renamed (SimKorrim::Bytes sound, const char* name)
{
    std::fill (sound.begin() + 12, sound.begin() + 28, 0);
    std::memcpy (sound.data() + 12, name, std::strlen (name));
    return sound;
}

struct Header
{
    explicit Header (KorrimEditorRigOptions options = {}) : rig (startedRig (std::move (options))), header (rig->processor(), track)
    {
        header.setParameterIds (Sound_Name, Sound_ChromaticEnabledSample, Sound_ChromaticEnabledSynth);
        header.setBounds (0, 0, 904, 46);
        rig->tick();
    }
    Sound& sound() { return rig->model().getKit().getSound (track); }
    // Ticks the rig on each poll and then compares, since the new name has to travel from the
    // instrument through the model into the editor. Returns false if it has not arrived within the
    // limit.
    bool waitForName (const juce::String& name)
    {
        return waitUntil (
            [&]
            {
                rig->tick();
                return header.nameEditor.getText() == name;
            },
            8000);
    }
    // Declared before the header because the header is built on the rig's processor and must be
    // destroyed before it.
    std::unique_ptr<KorrimEditorRig> rig;
    SoundNamePanel header;
};

// Takes the back of the list as the newest message and gives null when there is none, so callers
// check the pointer before they read it.
std::shared_ptr<Notification> lastNotification (KorrimEditorRig& rig)
{
    auto all = rig.processor().getNotificationManager().getNotifications();
    return all.empty() ? nullptr : all.back();
}

// The clock is a plain function without a context, so its time lives here at file level. A test
// sets it before it installs fakeClock and gives the real clock back with nullptr at its end.
juce::int64 fakeNow = 0;
juce::int64 fakeClock() { return fakeNow; }

/** The listings are held back from the start: the rig waits only for everything else. */
std::unique_ptr<KorrimEditorRig> rigWithUnreadListings()
{
    KorrimEditorRigOptions o;
    o.prepareDevice = [] (SimKorrim::KorrimDevice& d)
    {
        // With place 0 taken on the instrument, a save that took an unread listing for an empty
        // one would pick 0 and be noticed by the tests.
        d.storeSoundsAtSlotZero ("POOLZERO", "VAULTZERO");
        d.holdListings (true);
    };
    auto rig = std::make_unique<KorrimEditorRig> (std::move (o));
    // Once the number of pending reads equals the number of held requests, nothing but listings is
    // outstanding. The lower limit of 8 keeps the condition from being met at the start, when both
    // numbers may still be 0.
    EXPECT_TRUE (waitUntil (
        [&]
        {
            // The worker keeps a few reads in flight: the held listings fill them.
            return rig->device.numHeldListingRequests() >= 8 &&
                   rig->processor().getWorker().getNumPendingReadRequests() == (int) rig->device.numHeldListingRequests();
        },
        15000));
    EXPECT_TRUE (deliverPostedMessages());
    return rig;
}

KorrimEditorRigOptions withSoundsAtZero()
{
    KorrimEditorRigOptions o;
    o.prepareDevice = [] (SimKorrim::KorrimDevice& d) { d.storeSoundsAtSlotZero ("POOLZERO", "VAULTZERO"); };
    return o;
}
} // namespace

TEST (SoundNamePanel, LayoutAtTheTrackTabsSize)
{
    Header f;
    const std::pair<juce::Component*, R> cells[] = {
        { &f.header.presetLabel, R (12, 8, 56, 30) },
        { &f.header.nameEditor, R (68, 8, 180, 30) },
        { &f.header.save, R (252, 8, 64, 30) },
        { &f.header.reload, R (320, 8, 64, 30) },
        { &f.header.clear, R (388, 8, 64, 30) },
        { &f.header.load, R (456, 8, 64, 30) },
        { &f.header.chromaticLabel, R (556, 8, 140, 30) },
        { &f.header.sample, R (712, 8, 68, 30) },
        { &f.header.synth, R (800, 8, 60, 30) },
    };
    for (auto& [c, r] : cells)
        EXPECT_EQ (c->getBounds(), r) << c->getName();
    EXPECT_FALSE (f.header.reload.getWantsKeyboardFocus());
    EXPECT_EQ (f.header.nameEditor.getText(), soundName (*f.rig));
}

TEST (SoundNamePanel, ChromaticTogglesCompareRawWithOne)
{
    Header f;
    for (auto [id, toggle] : { std::pair<juce::Identifier, juce::Button*> { Sound_ChromaticEnabledSample, &f.header.sample },
                               { Sound_ChromaticEnabledSynth, &f.header.synth } })
    {
        // The model keeps the flag within 0..1; the header itself compares the raw value with 1.
        for (auto [device, on] : { std::pair { 1, true }, { 0, false } })
        {
            f.sound().setValueFromMachine (id, device, false);
            f.rig->tick();
            EXPECT_EQ (toggle->getToggleState(), on) << id.toString() << " " << device;
        }
        // A 1 comes before the 2 and before the 256, so the toggle really has to go off for each
        // of them and cannot pass by having been off already.
        for (auto [device, on] : { std::pair { 1, true }, { 2, false }, { 1, true }, { 256, false }, { -1, false } })
        {
            // The call goes straight to the header's listener side, past the model, which would
            // not let values such as 2 or 256 through.
            static_cast<SoundNamePanel::FlagListener&> (f.header).onDataChanged (&f.sound(), id, device);
            EXPECT_EQ (toggle->getToggleState(), on) << id.toString() << " " << device;
        }
        // Both loops above end with the flag off, so the first click must store 1 and the second
        // 0. These are plain 0 and 1, not shifted into the high byte as on the effect pages.
        toggle->triggerClick();
        deliver();
        int v = -1;
        f.sound().getValue (id, v);
        EXPECT_EQ (v, 1) << id.toString();
        toggle->triggerClick();
        deliver();
        f.sound().getValue (id, v);
        EXPECT_EQ (v, 0) << id.toString();
    }

    // Before its identifiers arrive the header writes nothing.
    SoundNamePanel bare (f.rig->processor(), track);
    int before = -1, after = -1;
    f.sound().getValue (Sound_ChromaticEnabledSample, before);
    bare.sample.triggerClick();
    deliver();
    f.sound().getValue (Sound_ChromaticEnabledSample, after);
    // The button still toggles on screen; what must be missing is the write, so the model is
    // compared with its value from before the click.
    EXPECT_TRUE (bare.sample.getToggleState());
    EXPECT_EQ (after, before);
}

TEST (SoundNamePanel, ReloadAndClearSendOneHeaderOnlyCommandAndTheNameIsReRead)
{
    Header f;
    // Read before the sound is renamed, because this is the name that Clear is expected to bring
    // back.
    const auto defaultName = soundName (*f.rig);
    // The saved kit's copy and the working sound get different names, so the name shown later
    // tells which one the instrument went back to: STORED after Reload, the default after Clear.
    f.rig->device.setStoredKitSound (track, renamed (f.rig->device.record (4, track), "STORED"));
    f.rig->device.replaceSound (track, renamed (f.rig->device.record (4, track), "CHANGED"));
    // The editor must show CHANGED first. Otherwise a name found after the click could be one that
    // was never replaced.
    ASSERT_TRUE (f.waitForName ("CHANGED"));

    for (auto [button, command, expectedName] :
         { std::tuple<juce::Button*, std::uint8_t, juce::String> { &f.header.reload, 0x40, "STORED" },
           { &f.header.clear, 0x42, defaultName } })
    {
        const auto before = f.rig->device.port().received();
        // The highest sequence number so far, counted over packets whose channel byte has a
        // non-zero low half. The command has to lie above it, so it continues the editor's count
        // and does not repeat a number.
        std::uint32_t lastSeq = 0;
        for (auto& t : before)
            if ((t.channelByte & 0x0F) != 0)
                lastSeq = std::max (lastSeq, t.seqNr);
        button->triggerClick();
        deliver();
        // The port's log covers the whole run, so a size of exactly 1 also says that the command
        // was not sent before this click.
        ASSERT_TRUE (waitUntil ([&] { return commands (*f.rig, command, 4).size() == 1; }));
        const auto sent = commands (*f.rig, command, 4).front();
        // The track travels in the packet's argument, which is why the payload can be empty.
        EXPECT_EQ (sent.argument, track);
        EXPECT_TRUE (sent.payload.empty());
        EXPECT_GT (sent.seqNr, lastSeq);
        EXPECT_TRUE (f.waitForName (expectedName)) << f.header.nameEditor.getText();
    }
    EXPECT_EQ (commands (*f.rig, 0x40, 13).size(), 0u) << "no kit command";

    // An unlinked sound sends nothing.
    auto& model = f.rig->model();
    // Without an interface the sound has no way to the instrument. It is linked again before the
    // counts are read, and these must still be the single Reload and the single Clear from the
    // loop above.
    f.sound().setInterface (nullptr, track);
    f.header.reload.triggerClick();
    f.header.clear.triggerClick();
    EXPECT_TRUE (f.rig->waitUntilIdle());
    f.sound().setInterface (&model, track);
    EXPECT_EQ (commands (*f.rig, 0x40, 4).size(), 1u);
    EXPECT_EQ (commands (*f.rig, 0x42, 4).size(), 1u);
}

TEST (LoadMenu, TrackFilterBanksAndTexts)
{
    // Masks of the machine types, written out from the instrument's track groups.
    auto fits = [] (int type, int t)
    {
        // Maps a track to its bit in a type's mask; some tracks share a bit, such as 2 and 3 with
        // bit 7. Type 7 has mask 2, which is bit 1 and so track 4 alone. Type 8 has mask 40, bits
        // 3 and 5, and so tracks 5, 6 and 7.
        static const int bits[] = { 0, 2, 7, 7, 1, 3, 5, 5, 4, 4, 6, 6 };
        int mask = 0;
        for (int m : { 0, 1, 2, 3, 13, 14, 21, 22, 23, 26, 28 })
            mask = type == m ? 133 : mask;
        for (int m : { 4, 5, 6 })
            mask = type == m ? 128 : mask;
        mask = type == 7 ? 2 : mask;
        mask = type == 8 ? 40 : mask;
        for (int m : { 9, 10, 17, 18, 24 })
            mask = type == m ? 16 : mask;
        for (int m : { 11, 12, 19, 20, 25 })
            mask = type == m ? 64 : mask;
        for (int m : { 15, 16, 27 })
            mask = type == m ? 255 : mask;
        // The test of t has to come first, as it keeps bits[t] from being read for track 12. Types
        // without a mask above, such as 29 and 47, stay at 0 and fit no track.
        return t >= 0 && t < 12 && type >= 0 && type <= 47 && (mask >> bits[t] & 1) != 0;
    };
    // Turns a menu into plain data for comparison: one pair for each top item, with its text and
    // the id and text of the items in its submenu. An item without a submenu gets an empty list.
    auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<juce::String, std::vector<std::pair<int, juce::String>>>> out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            std::vector<std::pair<int, juce::String>> sub;
            if (item.subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator s (*item.subMenu); s.next();)
                    sub.emplace_back (s.getItem().itemID, s.getItem().text);
            out.emplace_back (item.text, sub);
        }
        return out;
    };

    // The types cover the mask groups, two types without a mask and two beyond 47; the tracks run
    // one past the last. With a single entry the menu has one bank if the sound fits and is empty
    // if not.
    for (int type : { 0, 4, 7, 8, 9, 11, 15, 28, 29, 47, 48, 255 })
        for (int t = 0; t < 13; ++t)
        {
            SoundLibrary::Entry e;
            e.used = true;
            e.position = 300;
            // The machine type goes into the entry's slot field, while position decides the bank
            // and the number.
            e.slot = type;
            e.name = "X";
            const auto items = itemsOf (SoundSaving::buildLoadMenu ({ e }, t));
            EXPECT_EQ (items.size(), fits (type, t) ? 1u : 0u) << "type " << type << " track " << t;
        }

    // 4096 entries make 16 banks of 256, A to P. Type 255 fits no track, so only the three entries
    // changed below can appear, and banks without a fitting sound must be left out.
    std::vector<SoundLibrary::Entry> entries (4096);
    for (int i = 0; i < 4096; ++i)
    {
        entries[(size_t) i].position = i;
        entries[(size_t) i].slot = 255;
    }
    entries[11].slot = 15;                             // nameless, fits every track
    entries[257] = { true, false, 257, 7, "SNAP", 0 }; // fits track 4 only
    entries[4095] = { true, false, 4095, 27, "LAST", 0 };
    const auto items = itemsOf (SoundSaving::buildLoadMenu (entries, 4));
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].first, "A");
    // The id is the position plus 1, which keeps 0 free for a menu closed without a choice. The
    // number in the text counts from 1 within the bank: position 257 has id 258 and reads "2.
    // SNAP" in bank B.
    EXPECT_EQ (items[0].second, (std::vector<std::pair<int, juce::String>> { { 12, "12. Empty" } }));
    EXPECT_EQ (items[1].first, "B");
    EXPECT_EQ (items[1].second, (std::vector<std::pair<int, juce::String>> { { 258, "2. SNAP" } }));
    EXPECT_EQ (items[2].first, "P");
    EXPECT_EQ (items[2].second, (std::vector<std::pair<int, juce::String>> { { 4096, "256. LAST" } }));
    EXPECT_EQ (itemsOf (SoundSaving::buildLoadMenu (entries, 0)).size(), 2u) << "no bank B for a bass drum track";
    EXPECT_TRUE (itemsOf (SoundSaving::buildLoadMenu (entries, 12)).empty());
}

TEST (LoadMenu, AChosenSoundLoadsIntoTheTrack)
{
    Header f;
    bool shownWhileOn = false;
    // 0 is a menu closed without a choice and must send nothing. 258 stands for position 257, and
    // 99999 would be position 99998, past the end. That makes two load commands for three clicks.
    for (int answer : { 0, 258, 99999 })
    {
        // Takes the place of the real menu and answers at once. It runs while the menu counts as
        // open, so it can also record that the Load button is lit then; after the answer the
        // button must be off again.
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu&)
            {
                shownWhileOn = f.header.load.getToggleState();
                return answer;
            });
        f.header.load.triggerClick();
        deliver();
        EXPECT_TRUE (shownWhileOn);
        EXPECT_FALSE (f.header.load.getToggleState());
    }
    ASSERT_TRUE (waitUntil ([&] { return commands (*f.rig, 0x43, 37).size() == 2; }));
    const auto sent = commands (*f.rig, 0x43, 37);
    EXPECT_EQ (be32 (sent[0].payload, 0), 257u);
    EXPECT_EQ (be32 (sent[0].payload, 4), (std::uint32_t) track);
    EXPECT_EQ (be32 (sent[1].payload, 0), 4095u) << "clamped to the last position";
}

TEST (TagPanel, LayoutAndTagMask)
{
    auto rig = startedRig();
    auto& sound = rig->model().getKit().getSound (track);
    TagPanel panel (rig->processor(), track);
    EXPECT_EQ (panel.getWidth(), 400);
    EXPECT_EQ (panel.getHeight(), 220);
    // Lays the panel out by hand, so the bounds below do not depend on a resize having been
    // reported.
    panel.resized();
    EXPECT_EQ (panel.poolButton.getBounds(), R (0, 0, 198, 24));
    EXPECT_EQ (panel.libraryButton.getBounds(), R (202, 0, 197, 24));
    EXPECT_EQ (panel.tags.getBounds(), R (0, 28, 402, 208));

    // Button n stands for bit n: 0x80000005 has bits 0, 2 and 31 set. Bit 31 also shows that the
    // mask is handled without a sign.
    sound.setReportedTags (0x80000005u);
    rig->tick();
    EXPECT_EQ (panel.tags.tagMask, 0x80000005u);
    EXPECT_TRUE (panel.tags.getButton (31).getToggleState());
    EXPECT_TRUE (panel.tags.getButton (2).getToggleState());

    // Adds bit 4, which is 0x10, to the mask: 0x80000005 becomes 0x80000015. The model hands it
    // back as an int, negative because of bit 31, hence the cast before the comparison.
    panel.tags.getButton (4).triggerClick();
    deliver();
    int written = 0;
    sound.getValue (Sound_Tags, written);
    EXPECT_EQ ((std::uint32_t) written, 0x80000015u) << "one toggle writes the whole mask";
}

TEST (SoundSaving, MessageTexts)
{
    EXPECT_EQ (SoundSaving::poolSavedText (0, "KICK"), "Sound saved to Sound Pool position 000 - KICK");
    EXPECT_EQ (SoundSaving::poolSavedText (127, "A B"), "Sound saved to Sound Pool position 127 - A B");
    // The letter is the position divided by 256 and the number is the rest with three digits: 257
    // gives B:001 and 4095 gives P:255. Unlike the load menu, these numbers count from 0.
    const std::pair<int, const char*> library[] = { { 0, "A:000" }, { 257, "B:001" }, { 4095, "P:255" }, { 255, "A:255" } };
    for (auto [p, text] : library)
        EXPECT_EQ (SoundSaving::librarySavedText (p, "N"), juce::String ("Sound saved to Vaultbay Library position ") + text + " - N");
    EXPECT_STREQ (SoundSaving::poolFullText, "There is no space in the Sound Pool to save your patch! Make some room.");
    EXPECT_STREQ (SoundSaving::libraryFullText, "There is no space in the Vaultbay to save your patch! Make some room.");
}

TEST (SoundSaving, PoolAndLibrarySavesGoToTheFirstFreeEntryAndReRead)
{
    auto rig = startedRig (withSoundsAtZero());
    // The time is set and the clock installed before the save, so the message's three seconds
    // start at a known moment.
    fakeNow = 1000000;
    SoundSaving::setClockForTesting (fakeClock);
    TagPanel panel (rig->processor(), track);
    const auto name = soundName (*rig);

    // Works out the expected place from the listing on its own: the first entry that is not used,
    // has no flag and has no name. It gives -1 when there is none, which the check for a place
    // above 0 also catches.
    auto firstFree = [] (auto entries)
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].used && !entries[i].flag && entries[i].name.isEmpty())
                return (int) i;
        return -1;
    };
    const int slot = firstFree (rig->model().getSoundPool().getEntries());
    ASSERT_GT (slot, 0) << "slot 0 holds a sound";
    // The listing has been read at the start already, so the read after the save is recognised by
    // the count going up.
    const auto poolReads = commands (*rig, cmdRead, 36).size();
    panel.poolButton.triggerClick();
    deliver();
    ASSERT_TRUE (waitUntil ([&] { return commands (*rig, 0x44, 35).size() == 1; }));
    auto sent = commands (*rig, 0x44, 35).front();
    // A save's payload is two numbers of four bytes, the source track first and the destination
    // after it. In the load test above the order is the other way round: the position first, then
    // the track.
    EXPECT_EQ (be32 (sent.payload, 0), (std::uint32_t) track);
    EXPECT_EQ (be32 (sent.payload, 4), (std::uint32_t) slot);
    EXPECT_TRUE (waitUntil ([&] { return commands (*rig, cmdRead, 36).size() > poolReads; }));
    auto n = lastNotification (*rig);
    ASSERT_NE (n, nullptr);
    EXPECT_EQ (n->getText(), SoundSaving::poolSavedText (slot, name));
    EXPECT_EQ (n->getType(), Notification::Type::Info);
    EXPECT_EQ (n->getButtons(), Notification::Buttons::Close);
    EXPECT_TRUE (n->isVisible());

    // Shown for three seconds on the injected clock.
    auto& manager = rig->processor().getNotificationManager();
    // One step short of the limit the message must still be there; the next one makes 3000 and
    // hides it. The manager's callback is called by hand because the injected time does not move
    // by itself.
    fakeNow += 2999;
    manager.timerCallback();
    EXPECT_TRUE (n->isVisible());
    fakeNow += 1;
    manager.timerCallback();
    EXPECT_FALSE (n->isVisible());

    const int position = firstFree (rig->model().getSoundLibrary().getEntries());
    ASSERT_GT (position, 0) << "position 0 holds a sound";
    const auto bankReads = commands (*rig, cmdRead, 38).size();
    panel.libraryButton.triggerClick();
    deliver();
    ASSERT_TRUE (waitUntil ([&] { return commands (*rig, 0x44, 37).size() == 1; }));
    sent = commands (*rig, 0x44, 37).front();
    EXPECT_EQ (be32 (sent.payload, 0), (std::uint32_t) track);
    EXPECT_EQ (be32 (sent.payload, 4), (std::uint32_t) position);
    // A higher count alone is not enough here: the latest library read must also carry the
    // argument 0.
    EXPECT_TRUE (waitUntil (
        [&]
        {
            const auto reads = commands (*rig, cmdRead, 38);
            return reads.size() > bankReads && reads.back().argument == 0;
        }));
    n = lastNotification (*rig);
    ASSERT_NE (n, nullptr);
    EXPECT_EQ (n->getText(), SoundSaving::librarySavedText (position, name));
    SoundSaving::setClockForTesting (nullptr);
}

TEST (SoundSaving, SavesBeforeTheListingsAreReadWaitForThem)
{
    auto rig = rigWithUnreadListings();
    ASSERT_FALSE (rig->model().getSoundPool().isListingRead());
    ASSERT_FALSE (rig->model().getSoundLibrary().isBankRead (0));
    TagPanel panel (rig->processor(), track);
    rig->tick();
    panel.poolButton.triggerClick();
    panel.libraryButton.triggerClick();
    deliver();
    // That nothing is sent can only be shown by giving it time, so messages run for a while before
    // the port is checked.
    pumpMessages (200);
    EXPECT_TRUE (commands (*rig, 0x44, 35).empty()) << "no save into a slot the editor has not seen";
    EXPECT_TRUE (commands (*rig, 0x44, 37).empty());
    // Picks out the messages that report a result, saved or full, so that a message about the
    // waiting does not count as one.
    auto saveNotices = [&]
    {
        std::vector<std::shared_ptr<Notification>> out;
        for (auto& n : rig->processor().getNotificationManager().getNotifications())
            if (n->getText().startsWith ("Sound saved") || n->getText().startsWith ("There is no space"))
                out.push_back (n);
        return out;
    };
    EXPECT_TRUE (saveNotices().empty());

    rig->device.releaseListings();
    // Nothing is clicked again: the two clicks from before must be carried out now that the
    // listings can arrive.
    ASSERT_TRUE (waitUntil ([&] { return commands (*rig, 0x44, 35).size() == 1 && commands (*rig, 0x44, 37).size() == 1; }, 10000));
    EXPECT_NE (be32 (commands (*rig, 0x44, 35).front().payload, 4), 0u);
    EXPECT_NE (be32 (commands (*rig, 0x44, 37).front().payload, 4), 0u);
    EXPECT_TRUE (waitUntil (
        [&]
        {
            // Place 0 must still hold the sounds put there at the start, which shows that neither
            // save went over them.
            return rig->model().getSoundPool().getEntry (0).name == "POOLZERO" &&
                   rig->model().getSoundLibrary().getEntry (0).name == "VAULTZERO";
        }));
    const auto texts = saveNotices();
    ASSERT_EQ (texts.size(), 2u);
    // The two waits end in the order their listings arrive.
    juce::StringArray lines { texts[0]->getText(), texts[1]->getText() };
    // Sorting makes the check independent of the order of arrival: the two texts first differ at
    // "Sound Pool" and "Vaultbay", so the pool's message always comes first.
    lines.sort (false);
    EXPECT_TRUE (lines[0].startsWith ("Sound saved to Sound Pool position ")) << lines.joinIntoString (" | ");
    EXPECT_TRUE (lines[1].startsWith ("Sound saved to Vaultbay Library position A:")) << lines.joinIntoString (" | ");
}

TEST (SoundSaving, TwoQuickSavesFromTwoTracksKeepBothSounds)
{
    auto rig = startedRig (withSoundsAtZero());
    TagPanel first (rig->processor(), 1), second (rig->processor(), 2);
    const auto poolReads = commands (*rig, cmdRead, 36).size();
    const auto libraryReads = commands (*rig, cmdRead, 38).size();
    // Both before any listing is read again.
    first.poolButton.triggerClick();
    second.poolButton.triggerClick();
    first.libraryButton.triggerClick();
    second.libraryButton.triggerClick();
    deliver();
    ASSERT_TRUE (waitUntil ([&] { return commands (*rig, 0x44, 35).size() == 2 && commands (*rig, 0x44, 37).size() == 2; }));
    // The saves must arrive in the order of the clicks, track 1 and then track 2, and go to
    // different places. As no listing has been read in between, the second one can know that the
    // first place is taken only from the editor's own reservation.
    for (const std::uint8_t dataType : { 35, 37 })
    {
        const auto saves = commands (*rig, 0x44, dataType);
        EXPECT_EQ (be32 (saves[0].payload, 0), 1u);
        EXPECT_EQ (be32 (saves[1].payload, 0), 2u);
        EXPECT_NE (be32 (saves[0].payload, 4), be32 (saves[1].payload, 4)) << "data type " << int (dataType) << ": two places";
    }
    const int slotA = (int) be32 (commands (*rig, 0x44, 35)[0].payload, 4), slotB = (int) be32 (commands (*rig, 0x44, 35)[1].payload, 4);
    const int positionA = (int) be32 (commands (*rig, 0x44, 37)[0].payload, 4);
    const int positionB = (int) be32 (commands (*rig, 0x44, 37)[1].payload, 4);
    // Read again, both are taken; the places count as free again only by what the listing says.
    EXPECT_TRUE (
        waitUntil ([&] { return commands (*rig, cmdRead, 36).size() > poolReads && commands (*rig, cmdRead, 38).size() > libraryReads; }));
    EXPECT_TRUE (waitUntil (
        [&]
        {
            auto& pool = rig->model().getSoundPool();
            auto& library = rig->model().getSoundLibrary();
            return pool.getEntry (slotA).name == soundName (*rig, 1) && pool.getEntry (slotB).name == soundName (*rig, 2) &&
                   library.getEntry (positionA).name == soundName (*rig, 1) && library.getEntry (positionB).name == soundName (*rig, 2);
        }));
    // A reservation bridges the time until the listing shows the sound. Once it does, the
    // reservation must be gone, or the place would stay blocked after the sound is removed.
    EXPECT_FALSE (rig->model().getSoundPool().isReserved (slotA));
    EXPECT_FALSE (rig->model().getSoundLibrary().isReserved (positionB));
}

TEST (SoundSaving, ASaveWaitingForAHeldListingSaysSoAndGivesUpAfterFiveSeconds)
{
    auto rig = rigWithUnreadListings();
    fakeNow = 5000000;
    SoundSaving::setClockForTesting (fakeClock);
    auto& manager = rig->processor().getNotificationManager();
    // Looks through the visible messages only, so a message that has been closed counts as absent
    // even if the manager still keeps it. Gives null when nothing matches.
    auto shown = [&] (const juce::String& text)
    {
        for (auto& n : manager.getVisibleNotifications())
            if (n->getText() == text)
                return n;
        return std::shared_ptr<Notification>();
    };
    {
        TagPanel panel (rig->processor(), track);
        panel.poolButton.triggerClick();
        panel.libraryButton.triggerClick();
        deliver();
    } // the box may close meanwhile: the waits go on without it
    ASSERT_NE (shown (SoundSaving::poolWaitText), nullptr);
    ASSERT_NE (shown (SoundSaving::libraryWaitText), nullptr);

    // One step before the limit the waiting message must still stand and no failure may be
    // reported. The single step after it reaches listingWaitMs exactly, and that must already end
    // the wait.
    fakeNow += SoundSaving::listingWaitMs - 1;
    manager.timerCallback();
    deliver();
    EXPECT_NE (shown (SoundSaving::poolWaitText), nullptr) << "still waiting";
    EXPECT_EQ (shown (SoundSaving::poolNotReadText), nullptr);

    fakeNow += 1;
    manager.timerCallback();
    deliver();
    EXPECT_EQ (shown (SoundSaving::poolWaitText), nullptr);
    EXPECT_EQ (shown (SoundSaving::libraryWaitText), nullptr);
    const auto poolFailed = shown (SoundSaving::poolNotReadText);
    ASSERT_NE (poolFailed, nullptr);
    EXPECT_EQ (poolFailed->getType(), Notification::Type::Error);
    EXPECT_NE (shown (SoundSaving::libraryNotReadText), nullptr);

    // The listings that come later save nothing: the saves gave up.
    rig->device.releaseListings();
    // The listing has to arrive and the rig has to fall idle first, so that a save still waiting
    // would have had its chance to go out before the port is checked for none.
    EXPECT_TRUE (waitUntil ([&] { return rig->model().getSoundPool().isListingRead(); }));
    EXPECT_TRUE (rig->waitUntilIdle());
    manager.timerCallback();
    EXPECT_TRUE (commands (*rig, 0x44, 35).empty());
    EXPECT_TRUE (commands (*rig, 0x44, 37).empty());
    SoundSaving::setClockForTesting (nullptr);
}

TEST (SoundSaving, AnUnlinkedInstrumentGetsNothingAndTheSavesSayTheyFailed)
{
    Header f (withSoundsAtZero());
    auto& rig = *f.rig;
    TagPanel panel (rig.processor(), track);
    rig.tick();
    auto firstFree = [] (auto entries)
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].used && !entries[i].flag && entries[i].name.isEmpty())
                return (int) i;
        return -1;
    };
    // Noted while the link is up, as the failure texts name the place the save would have used and
    // the later save is compared with the same slot.
    const int slot = firstFree (rig.model().getSoundPool().getEntries());
    const int position = firstFree (rig.model().getSoundLibrary().getEntries());
    ASSERT_GT (slot, 0);
    ASSERT_GT (position, 0);
    auto notices = [&] (const juce::String& start)
    {
        int n = 0;
        for (auto& note : rig.processor().getNotificationManager().getNotifications())
            n += note->getText().startsWith (start) ? 1 : 0;
        return n;
    };

    rig.device.setLinked (false);
    // The clicks must not come before the editor has noticed the lost link, so the test waits
    // until its client reports the device as closed.
    ASSERT_TRUE (waitUntil ([&] { return !rig.processor().getDeviceClient().isDeviceOpen(); }, 5000));
    deliver();
    // The whole log is counted, whatever the command, so a packet of any kind that the four clicks
    // got through would show.
    const auto received = rig.device.port().received().size();
    f.header.reload.triggerClick();
    f.header.clear.triggerClick();
    panel.poolButton.triggerClick();
    panel.libraryButton.triggerClick();
    deliver();
    // The clicks send and say what happened at once. The listing re-reads the saves ask for stay
    // queued while the link is down and end once it is back, so they are not waited for here.
    EXPECT_EQ (rig.device.port().received().size(), received) << "nothing reached the instrument";
    EXPECT_EQ (notices ("Sound saved"), 0);
    EXPECT_EQ (notices (SoundSaving::poolFailedText (slot)), 1);
    EXPECT_EQ (notices (SoundSaving::libraryFailedText (position)), 1);
    // The pool record holds 24 bytes for each slot, so slot 2 starts at byte 48. The entry's first
    // byte is read from the instrument's own record and not from the editor's model.
    EXPECT_EQ (rig.device.record (36)[(size_t) slot * 24], 0xFF) << "the pool slot stays free";

    // Linked again, the editor reads the instrument anew and a save goes out.
    rig.device.setLinked (true);
    ASSERT_TRUE (rig.waitUntilRead());
    rig.tick (2);
    panel.poolButton.triggerClick();
    deliver();
    ASSERT_TRUE (waitUntil ([&] { return commands (rig, 0x44, 35).size() == 1; }));
    // The same slot is chosen again, so the failed save must not have left it reserved.
    EXPECT_EQ (be32 (commands (rig, 0x44, 35).front().payload, 4), (std::uint32_t) slot);
    EXPECT_TRUE (rig.waitUntilIdle());
    // Checked once the rig is idle: a first save that had been kept and sent late would make the
    // count 2.
    EXPECT_EQ (commands (rig, 0x44, 35).size(), 1u) << "the unlinked save never goes out later";
    EXPECT_TRUE (commands (rig, 0x44, 37).empty());
    EXPECT_EQ (notices ("Sound saved to Sound Pool position "), 1);
    EXPECT_EQ (rig.model().getSoundPool().getEntry (0).name, "POOLZERO");
}

TEST (SoundSaving, AFullPoolSendsNothingAndSaysSo)
{
    auto rig = startedRig();
    TagPanel panel (rig->processor(), track);
    auto& pool = rig->model().getSoundPool();
    // Only the used mark is set and the names stay empty, so the mark alone must be enough for a
    // slot to count as taken. The listing is replaced in the editor's model; the instrument is not
    // asked.
    std::vector<SoundPool::Entry> full (SoundPool::numEntries);
    for (auto& e : full)
        e.used = true;
    pool.setEntries (full);
    panel.poolButton.triggerClick();
    deliver();
    auto n = lastNotification (*rig);
    ASSERT_NE (n, nullptr);
    EXPECT_EQ (n->getText(), SoundSaving::poolFullText);
    EXPECT_TRUE (commands (*rig, 0x44, 35).empty());
}

TEST (SoundNamePanel, SaveOpensTheBoxAndAnEditTrackChangeClosesIt)
{
    Header f;
    // The box is looked for among the children of the header's parent, so the header needs a host
    // with room around it.
    juce::Component host;
    host.setBounds (0, 0, 1000, 400);
    host.addAndMakeVisible (f.header);
    auto boxes = [&]
    {
        int n = 0;
        for (auto* c : host.getChildren())
            n += dynamic_cast<CustomCallOutBox*> (c) != nullptr ? 1 : 0;
        return n;
    };
    auto& settings = f.rig->model().getSettings();
    int editTrack = 0;
    settings.getValue (Settings_ActiveEditTrack, editTrack);

    f.header.save.triggerClick();
    deliver();
    ASSERT_EQ (boxes(), 1);
    f.rig->tick (2);
    // Reports the track that is already set. The box must close on a change of the track, not on a
    // mere report of it.
    settings.setValueFromMachine (Settings_ActiveEditTrack, editTrack, false);
    f.rig->tick();
    deliver();
    EXPECT_EQ (boxes(), 1) << "the same track keeps it open";

    // The remainder keeps the new track within 0..11 and always different from the old one: 11
    // becomes 0.
    settings.setValueFromMachine (Settings_ActiveEditTrack, (editTrack + 1) % 12, false);
    f.rig->tick();
    deliver();
    EXPECT_EQ (boxes(), 0);

    // Another process in front closes a box on the callback's timer.
    struct Probe : ForegroundWindowProbe
    {
        // Counting the calls lets the test wait for checks that really took place, and not for a
        // span of time in which the timer might not have run.
        bool foregroundBelongsToOtherProcess() override
        {
            ++checks;
            return other;
        }
        bool other = false;
        int checks = 0;
    } probe;
    // Only a pointer to the local probe is handed over, so it has to be taken back with nullptr
    // before the probe goes out of scope at the end of the test.
    ForegroundWindowProbe::setCurrent (&probe);
    f.header.save.triggerClick();
    deliver();
    ASSERT_EQ (boxes(), 1);
    // Two checks that answer false must leave the box open. Only then is the answer switched, so
    // the closing that follows can be put down to it.
    EXPECT_TRUE (waitUntil ([&] { return probe.checks >= 2; })) << "two checks with this process in front";
    EXPECT_EQ (boxes(), 1);
    probe.other = true;
    EXPECT_TRUE (waitUntil ([&] { return boxes() == 0; }, 3000));
    ForegroundWindowProbe::setCurrent (nullptr);
    // The header belongs to f and not to the host, so it is taken out of the host before either is
    // destroyed.
    host.removeChildComponent (&f.header);
}

TEST (SoundNamePanel, RendersOnTheInstrumentsRecords)
{
    Header f;
    expectMatchesGolden (RenderHarness::snapshot (f.header, 904, 46), "SoundNamePanel");
    TagPanel panel (f.rig->processor(), track);
    // The panel is made after the rig's earlier ticks and needs one of its own before its picture
    // is taken.
    f.rig->tick();
    expectMatchesGolden (RenderHarness::snapshot (panel, 400, 220), "TagPanel");
}
} // namespace tltest::fx
