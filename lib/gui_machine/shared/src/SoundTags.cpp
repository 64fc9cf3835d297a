/*
 * Maps a 32-bit tag mask to names and to a grid of 32 toggle buttons. Bit i belongs to button i
 * and to name i, so the order of the names is part of the data format. A click rebuilds the mask
 * from the buttons and sends a change message, while setTagMask goes the other way, from mask to
 * buttons, without sending one.
 */
#include "gui_shared/SoundTags.h"

#include <algorithm>

// The index is the bit number, from Kick at bit 0 to Favourite at bit 31. Inserting or reordering
// names would change the meaning of masks already stored.
const juce::StringArray tagNames { "Kick",       "Snare",    "Rimshot",  "Clap",       "Tom",   "Percussion", "Hi-Hat", "Cymbal",
                                   "Cowbell",    "Synth",    "Bass",     "Lead",       "Pad",   "Texture",    "Chord",  "Sound Fx",
                                   "Electronic", "Metallic", "Acoustic", "Atmosphere", "Noisy", "Glitch",     "Hard",   "Soft",
                                   "Dark",       "Bright",   "Vintage",  "Epic",       "Fail",  "Loop",       "Mine",   "Favourite" };

// Returns the names in bit order: mask 5 has bits 0 and 2 set and gives Kick and Rimshot with the
// list above. Bits beyond the end of a shorter list are ignored.
juce::StringArray tagMaskToNames (uint32_t mask, const juce::StringArray& names)
{
    juce::StringArray set;
    for (int i = 0; i < 32 && i < names.size(); ++i)
        if ((mask >> i) & 1u)
            set.add (names[i]);
    return set;
}

TagButtons::TagButtons (const juce::StringArray& names)
{
    for (int i = 0; i < 32; ++i)
    {
        auto& b = buttons[(size_t) i];
        b = std::make_unique<ColorfulActionButton> (names[i], juce::String());
        b->setClickingTogglesState (true);
        b->setComponentID ({});
        b->setConnectedEdges (15);
        b->addListener (this);
        b->setTooltip ("List sounds tagged with this description. Click to activate/deactivate.");
        b->setHue (9);
        b->setOpaque (true);
        addAndMakeVisible (*b);
    }
    setOpaque (true);
}

TagButtons::~TagButtons()
{
    for (auto& b : buttons)
        b->removeListener (this);
}

// Toggles without notification, so a mask that comes from the sound is not reported back as a
// user's click.
void TagButtons::setTagMask (uint32_t mask)
{
    tagMask = mask;
    for (int i = 0; i < 32; ++i)
        buttons[(size_t) i]->setToggleState (((mask >> i) & 1u) != 0, juce::dontSendNotification);
}

void TagButtons::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1e1e1e)); }

// Lays the buttons out row by row with 2 pixel gaps, clipping the last ones to the space left. In
// the narrow layout at 402 by 208, columns are 98 wide and start at 0, 100, 200 and 300; rows take
// 24 each, with the upper 2 left as a gap, and end at 192.
void TagButtons::resized()
{
    const int columns = wideLayout ? 8 : 4;
    const int rows = wideLayout ? 4 : 8;
    const int w = getWidth(), h = getHeight();
    const int cellW = juce::roundToInt (w / (double) columns) - 2;
    const int cellH = juce::roundToInt (h / (double) rows) - 2;

    int y = 0;
    for (int row = 0; row < rows; ++row)
    {
        const int r = std::max (0, std::min (cellH, h - y));
        const int top = std::min (r, 2);
        int x = 0;
        for (int col = 0; col < columns; ++col)
        {
            const int left = std::max (0, w - x);
            const int bw = std::max (0, std::min (cellW, left));
            buttons[(size_t) (row * columns + col)]->setBounds (x, y + top, bw, r - top);
            x += bw;
            x += std::min (2, std::max (0, w - x));
        }
        y += r;
    }
}

// JUCE flips the toggle state before it calls listeners, so reading all buttons here already
// includes the click.
void TagButtons::buttonClicked (juce::Button*)
{
    uint32_t mask = 0;
    for (int i = 0; i < 32; ++i)
        if (buttons[(size_t) i]->getToggleState())
            mask |= 1u << i;
    tagMask = mask;
    sendChangeMessage();
}

void TagButtons::setHue (int newHue)
{
    HasHue::setHue (newHue);
    for (auto& b : buttons)
        b->setHue (newHue);
}
