/*
 * Draws twelve track pads and ties them to a shared MidiKeyboardState. Pressing a pad plays its
 * number as a note on channel 1, and the state's callbacks also mark pads for notes from other
 * sources. While held tells that a pad is down from whatever source, startedByPad tells that the
 * pad itself began the note and so must end it.
 */
#include "gui_korrim/MidiPadsComponent.h"

#include "korrim_model/Kit.h"

#include <cmath>

namespace Korrim
{
void PadButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const bool lit = isMouseOver && isButtonDown;
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colour (lit ? 0x80f0f0f0 : 0x00000000));
    g.fillRoundedRectangle (area, 4.0f);
    const auto line = juce::Colour (lit ? 0xfff0f0f0 : 0xff646464);
    g.setColour (line);
    g.drawRoundedRectangle (area, 4.0f, 2.0f);
    g.drawText (label, area, juce::Justification::centred, true);
}

MidiPadsComponent::MidiPadsComponent (juce::MidiKeyboardState& state) : keyboardState (state)
{
    for (int i = 0; i < 12; ++i)
    {
        pads[(size_t) i] = std::make_unique<PadButton> ("pad" + juce::String (i));
        addAndMakeVisible (*pads[(size_t) i]);
        held[(size_t) i] = false;
        startedByPad[(size_t) i] = false;
    }
    for (int i = 0; i < 12; ++i)
    {
        auto& pad = *pads[(size_t) i];
        pad.label = getTrackName (i);
        pad.setTriggeredOnMouseDown (true);
        pad.addListener (this);
    }
    keyboardState.addListener (this);
}

MidiPadsComponent::~MidiPadsComponent()
{
    keyboardState.removeListener (this);
    for (auto& p : pads)
        p->removeListener (this);
}

void MidiPadsComponent::paint (juce::Graphics& g) { g.fillAll (findColour (0x2000100)); }

void MidiPadsComponent::resized()
{
    int x = 0;
    const int h = getHeight();
    for (auto& pad : pads)
    {
        // Rounding can use up the width early, so the last column takes what remains: at width 750
        // eleven columns get 63 pixels and the twelfth 57.
        const int column = juce::jmin ((int) std::lround (getWidth() * (double) 0.083333336f), juce::jmax (0, getWidth() - x));
        pad->setBounds (x + 6, 2, juce::jmax (0, column - 8), juce::jmax (0, h - 8));
        x += column;
    }
}

void MidiPadsComponent::buttonStateChanged (juce::Button* b)
{
    int i = -1;
    for (int k = 0; k < 12; ++k)
        if (pads[(size_t) k].get() == b)
            i = k;
    if (i < 0)
        return;
    if (b->getState() == juce::Button::buttonDown)
    {
        // A pad already held by incoming notes starts none of its own, and its release then sends
        // no note-off.
        if (!held[(size_t) i].exchange (true))
        {
            startedByPad[(size_t) i] = true;
            keyboardState.noteOn (1, i, velocity);
        }
    }
    else if (startedByPad[(size_t) i].exchange (false))
    {
        held[(size_t) i] = false;
        keyboardState.noteOff (1, i, velocity);
    }
}

bool MidiPadsComponent::anyTrackKeyHeld (int channel) const
{
    for (int n = ZandorixMidiKeyboardComponent::lowestNote; n <= ZandorixMidiKeyboardComponent::highestNote; ++n)
        if (keyboardState.isNoteOn (channel, n))
            return true;
    return false;
}

// Notes 0 to 11 mark a pad directly on any channel. Notes 12 to 60 mark the pad of their channel,
// so note 36 on channel 3 concerns pad 2.
void MidiPadsComponent::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float)
{
    if (note >= 0 && note < 12)
        held[(size_t) note] = true;
    else if (note >= 12 && note <= 60 && channel >= 1 && channel <= 12 && anyTrackKeyHeld (channel))
        held[(size_t) (channel - 1)] = true;
}

void MidiPadsComponent::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float)
{
    if (note >= 0 && note < 12)
    {
        held[(size_t) note] = false;
        // Ends the pad's claim too, so letting go of the mouse later sends no second note-off.
        startedByPad[(size_t) note] = false;
    }
    else if (note >= 12 && note <= 60 && channel >= 1 && channel <= 12 && !anyTrackKeyHeld (channel))
    {
        // JUCE clears the note before this callback, so the pad is let go with the last key, not
        // the first.
        held[(size_t) (channel - 1)] = false;
    }
}

} // namespace Korrim
