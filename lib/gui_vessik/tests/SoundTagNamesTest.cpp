/*
 * Pins the synth's 32 tag names to the bits of a sound's tag word, then checks the two users of
 * that order: the conversion from a mask to names, and the tag buttons, whose index is the bit
 * they toggle.
 */
#include "GuiTestEnvironment.h"
#include "gui_shared/SoundTags.h"
#include "gui_vessik/SoundTagNames.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

namespace tltest
{
TEST (SynthSoundTags, NamesPerBitAndTheButtonsThatShowThem)
{
    const auto& names = Vessik::soundTagNames();
    // The loops below index up to 31, so a list of another length stops the test here.
    ASSERT_EQ (names.size(), 32);
    const std::pair<int, const char*> bits[] = { { 0, "Bass" },        { 1, "Lead" },        { 9, "Sound Fx" },  { 12, "Hi-Hat" },
                                                 { 20, "Expressive" }, { 28, "Tempo Sync" }, { 31, "Favourite" } };
    for (const auto& [bit, name] : bits)
        EXPECT_EQ (names[bit], name) << bit;
    // Every bit of a sound's stored tag word, in bit order.
    const char* const all[32] = { "Bass",      "Lead",     "Pad",  "Texture", "Chord",      "Keys",       "Brass",      "Strings",
                                  "Transient", "Sound Fx", "Kick", "Snare",   "Hi-Hat",     "Percussion", "Atmosphere", "Evolving",
                                  "Noisy",     "Glitch",   "Hard", "Soft",    "Expressive", "Deep",       "Dark",       "Bright",
                                  "Vintage",   "Acid",     "Epic", "Fail",    "Tempo Sync", "Input",      "Mine",       "Favourite" };
    for (int bit = 0; bit < 32; ++bit)
        EXPECT_EQ (names[bit], all[bit]) << bit;
    // The lowest and highest bits together: bit 31 must survive as an unsigned value, and names
    // come out in ascending bit order.
    EXPECT_EQ (tagMaskToNames (0x80000001u, names).joinIntoString (", "), "Bass, Favourite");
    EXPECT_TRUE (tagMaskToNames (0, names).isEmpty());

    houseLookAndFeel();
    TagButtons buttons (names);
    EXPECT_EQ (buttons.getButton (1).getButtonText(), "Lead");
    EXPECT_EQ (buttons.getButton (31).getButtonText(), "Favourite");
    TagButtons drumMachine;
    EXPECT_NE (drumMachine.getButton (1).getButtonText(), "Lead") << "the drum machine keeps its own list";
    // Starting from an empty mask leaves the click as the only source of set bits.
    buttons.setTagMask (0);
    // JUCE posts a triggered click as a message, so the mask changes only once the queue is
    // delivered.
    buttons.getButton (1).triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    // Button 1 stands for bit 1, and 1 << 1 = 2.
    EXPECT_EQ (buttons.tagMask, 2u) << "unshifted";
}
} // namespace tltest
