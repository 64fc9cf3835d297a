// The shared panels on a model of no instrument: a library of 8 banks, a pool, settings with an
// edit track, and tag names of the model's own.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GuiTestEnvironment.h"
#include "gui_machine/MixerControls.h"
#include "gui_shared/SoundTags.h"
#include "gui_shared/tables/SoundExplorerTable.h"
#include "gui_shared/tables/SoundSlotsTable.h"

namespace
{
struct Recorder : MachineSoundLibraryIfc, MachineSoundPoolIfc
{
    bool saveTrackSoundToLibrary (int t, int p) override { return add ("save", t, p); }
    bool loadLibrarySoundToTrack (int t, int p) override { return add ("load", t, p); }
    bool copyPoolSoundToLibrary (int s, int p) override { return add ("poolToLib", s, p); }
    bool copyLibrarySoundToPool (int p, int s) override { return add ("libToPool", p, s); }
    bool removeLibrarySound (int p) override { return add ("remove", p, -1); }
    void updateSoundLibraryBankAsync (int b) override { add ("read", b, -1); }
    bool saveTrackSoundToPool (int t, int s) override { return add ("trackToPool", t, s); }
    bool loadPoolSoundToTrack (int t, int s) override { return add ("poolLoad", t, s); }
    bool removePoolSound (int s) override { return add ("poolRemove", s, -1); }
    void updateSoundPoolAsync() override { add ("poolRead", 0, -1); }
    bool add (const char* what, int a, int b)
    {
        calls.push_back (std::string (what) + ":" + std::to_string (a) + (b >= 0 ? "," + std::to_string (b) : ""));
        return true;
    }
    std::vector<std::string> calls;
};

/** Settings of a four-track model: only the edit track the tables read. */
struct StubSettings : MachineDataObject
{
    StubSettings() { addValue (juce::Identifier ("Settings_ActiveEditTrack"), 3); }
    bool transmitToMachine (const juce::Identifier&, int32_t) override { return true; }
};

struct StubModel : ::testing::Test
{
    StubModel()
    {
        TlAsyncSoundBankListing listing {};
        for (int i = 0; i < 256; ++i)
        {
            listing.entries[i].slot = 0xff;
            listing.entries[i].position = (uint16_t) (7 * 256 + i);
        }
        listing.entries[255].slot = 1;
        listing.entries[255].value = 1u << 3;
        std::strncpy (listing.entries[255].name, "LAST", sizeof listing.entries[255].name);
        listing.entries[254].position = 9000; // past this library's end: dropped
        listing.entries[254].slot = 2;
        library.setBankEntries (listing);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    Recorder recorder;
    SoundLibrary library { &recorder, 8, SoundLibrary::PastEnd::drop };
    SoundPool pool { &recorder };
    StubSettings settings;
};
} // namespace

TEST_F (StubModel, ExplorerTableShowsTheLastBankOfAnEightBankLibrary)
{
    SoundExplorerTable table { library, &pool, &settings };
    table.setBounds (0, 0, 698, 400);
    table.bank = 7;
    table.updateContent();
    ASSERT_EQ (table.getRows().size(), 256u);
    EXPECT_EQ (table.getRows().back().position, 2047);
    EXPECT_EQ (table.getRows().back().name, "LAST");
    EXPECT_FALSE (table.getRows()[254].used) << "the entry past the end changed nothing";
    table.bank = 8;
    table.updateContent();
    EXPECT_TRUE (table.getRows().empty());

    recorder.calls.clear();
    table.applyMenuResult (100, 9000); // a position past the end reads as the library's last
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "libToPool:2047,0" }));
}

TEST_F (StubModel, SlotsTableBuildsOnTheSharedPoolAndLibrary)
{
    std::vector<SoundPool::Entry> entries (128);
    entries[2] = { true, false, 1, "POOLED", 1 << 3 };
    pool.setEntries (entries);
    SoundSlotsTable table { pool, library, &settings };
    table.setBounds (0, 0, 462, 400);
    table.refresh();
    ASSERT_EQ (table.getNumRows(), 128);
    EXPECT_EQ (table.getRows()[2].name, "POOLED");
}

TEST (SharedTags, ButtonsAndMaskTextsTakeTheModelsNames)
{
    juce::StringArray names;
    for (int i = 0; i < 32; ++i)
        names.add ("T" + juce::String (i));
    TagButtons buttons (names);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (buttons.getButton (i).getButtonText(), names[i]) << i;
    EXPECT_EQ (tagMaskToNames (0x80000009u, names), juce::StringArray ({ "T0", "T3", "T31" }));

    const juce::StringArray few { "Only", "Two" };
    TagButtons shortList (few);
    EXPECT_EQ (shortList.getButton (1).getButtonText(), "Two");
    EXPECT_EQ (shortList.getButton (31).getButtonText(), "") << "a missing name leaves the button blank";
    EXPECT_EQ (tagMaskToNames (0xffffffffu, few), few);
}

TEST (SharedMixerControls, RangesAndResetValues)
{
    VolumeSlider level;
    PanSlider pan;
    MuteButton mute;
    EXPECT_EQ (level.getRange(), juce::Range<double> (0.0, 127.0));
    EXPECT_EQ (level.getDoubleClickReturnValue(), 100.0);
    EXPECT_EQ (pan.getRange(), juce::Range<double> (-64.0, 63.0));
    EXPECT_EQ (pan.getDoubleClickReturnValue(), 0.0);
    EXPECT_TRUE (mute.getClickingTogglesState());
    EXPECT_EQ (mute.getButtonText(), "M");
}
