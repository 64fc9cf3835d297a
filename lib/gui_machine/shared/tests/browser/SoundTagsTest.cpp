/*
 * Checks the link between a 32-bit tag mask, the tag names and a panel of 32 toggle buttons, where
 * bit n, name n and button n belong together. Setting the mask lights the buttons without
 * notifying anyone. A click goes the other way: it rebuilds the mask from the buttons and sends a
 * change message, which Counter counts once the message loop has run. The rest covers the two grid
 * layouts and the button properties.
 */
#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "support/TestUtil.h"
#include "gui_shared/SoundTags.h"

namespace
{
struct Counter : SafeChangeListener
{
    // Registers for the lifetime of the counter. The source must outlive it, so a test declares
    // the counter after the buttons and it is destroyed first.
    explicit Counter (SafeChangeBroadcaster& b) : source (b) { source.addChangeListener (this); }
    ~Counter() override { source.removeChangeListener (this); }
    void sourceUpdated (SafeChangeBroadcaster&) override { ++count; }
    SafeChangeBroadcaster& source;
    int count = 0;
};
} // namespace

TEST (SoundTags, MaskToNames)
{
    EXPECT_TRUE (tagMaskToNames (0).isEmpty());
    // Bits 0 and 31, the two ends of the mask; bit 31 also catches signed shifts or a loop that
    // stops one short.
    EXPECT_EQ (tagMaskToNames (0x80000001u), juce::StringArray ({ "Kick", "Favourite" }));
    EXPECT_EQ (tagMaskToNames (0xffffffffu), tagNames);
    ASSERT_EQ (tagNames.size(), 32);
    EXPECT_EQ (tagMaskToNames (1u << 22).joinIntoString (", "), "Hard");
    EXPECT_EQ (tagMaskToNames ((1u << 6) | (1u << 15) | (1u << 30)).joinIntoString (", "), "Hi-Hat, Sound Fx, Mine");
}

TEST (SoundTags, NameOfEveryBit)
{
    // Written out here and not taken from tagNames, so a reordered or renamed table fails. The
    // position in the array is the bit number.
    const char* names[32] = { "Kick",       "Snare",    "Rimshot",  "Clap",       "Tom",   "Percussion", "Hi-Hat", "Cymbal",
                              "Cowbell",    "Synth",    "Bass",     "Lead",       "Pad",   "Texture",    "Chord",  "Sound Fx",
                              "Electronic", "Metallic", "Acoustic", "Atmosphere", "Noisy", "Glitch",     "Hard",   "Soft",
                              "Dark",       "Bright",   "Vintage",  "Epic",       "Fail",  "Loop",       "Mine",   "Favourite" };
    for (int bit = 0; bit < 32; ++bit)
        EXPECT_EQ (tagMaskToNames (1u << bit), juce::StringArray (names[bit])) << bit;
}

TEST (SoundTags, SetMaskIsSilentAndClicksRebuildTheMask)
{
    TagButtons t;
    Counter c (t);
    // 0x80000005 has bits 0, 2 and 31 set, so button 1 between two lit ones must stay dark.
    t.setTagMask (0x80000005u);
    // Messages are delivered before the count is read; otherwise a queued notification would go
    // unnoticed and 0 would prove nothing.
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (c.count, 0);
    EXPECT_TRUE (t.getButton (0).getToggleState());
    EXPECT_TRUE (t.getButton (2).getToggleState());
    EXPECT_TRUE (t.getButton (31).getToggleState());
    EXPECT_FALSE (t.getButton (1).getToggleState());

    t.setTagMask (1u << 3);
    t.getButton (3).triggerClick(); // turns the last lit button off
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (t.tagMask, 0u);
    EXPECT_EQ (c.count, 1);

    t.getButton (4).triggerClick();
    t.getButton (31).triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (t.tagMask, (1u << 4) | (1u << 31));
    // One message from the earlier click plus one for each of these two. Clicks queued together
    // are not merged.
    EXPECT_EQ (c.count, 3);
}

TEST (SoundTags, Layouts)
{
    struct Case
    {
        bool wide;
        int width, height, columns;
        juce::Rectangle<int> first, second, firstOfRow2;
    };
    // 400 x 320: 4 columns of 98, 8 rows of 38 (button 36 high under a 2 pixel top).
    // 800 x 160: 8 columns of 98, 4 rows of 38.
    const Case cases[] = {
        { false, 400, 320, 4, { 0, 2, 98, 36 }, { 100, 2, 98, 36 }, { 0, 40, 98, 36 } },
        { true, 800, 160, 8, { 0, 2, 98, 36 }, { 100, 2, 98, 36 }, { 0, 40, 98, 36 } },
    };
    for (const auto& c : cases)
    {
        TagButtons t;
        // Set before setSize, because the resize is what triggers the layout.
        t.wideLayout = c.wide;
        t.setSize (c.width, c.height);
        SCOPED_TRACE (c.wide);
        EXPECT_EQ (t.getButton (0).getBounds(), c.first);
        EXPECT_EQ (t.getButton (1).getBounds(), c.second);
        EXPECT_EQ (t.getButton (c.columns).getBounds(), c.firstOfRow2);
        EXPECT_EQ (t.getButton (c.columns - 1).getY(), 2);
        // the last button sits in the last row
        EXPECT_EQ (t.getButton (31).getY(), (32 / c.columns - 1) * 38 + 2);
    }
    // A panel too small for its rows never gives a negative size.
    TagButtons tiny;
    // Three pixels leave less than one per column in either layout, before the gap is taken off.
    tiny.setSize (3, 5);
    for (int i = 0; i < 32; ++i)
        EXPECT_GE (tiny.getButton (i).getWidth(), 0);
}

TEST (SoundTags, ButtonsAndHue)
{
    TagButtons t;
    EXPECT_EQ (t.getButton (17).getButtonText(), "Metallic");
    EXPECT_TRUE (t.getButton (17).getClickingTogglesState());
    EXPECT_EQ (t.getButton (17).getTooltip(), "List sounds tagged with this description. Click to activate/deactivate.");
    EXPECT_TRUE (t.isOpaque());
    t.setHue (3);
    EXPECT_EQ (t.getButton (20).hue, 3);
}
