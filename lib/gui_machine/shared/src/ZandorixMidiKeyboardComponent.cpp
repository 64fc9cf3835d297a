/*
 * Draws the keys of an on-screen MIDI keyboard in fixed colours, ignoring the hover flag and the
 * colours passed in. White keys carry a label on each C, and a pressed key of either kind gets a
 * translucent overlay.
 */
#include "gui_shared/ZandorixMidiKeyboardComponent.h"

juce::String ZandorixMidiKeyboardComponent::keyLabel (int note) const
{
    // Multiples of 12 are the Cs. With middle C set to octave 3, note 60 gives "C3" and 72 gives
    // "C4"; the other notes give an empty string and no label.
    return note % 12 == 0 ? juce::MidiMessage::getMidiNoteName (note, true, true, getOctaveForMiddleC()) : juce::String();
}

void ZandorixMidiKeyboardComponent::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool,
                                                   juce::Colour, juce::Colour)
{
    g.setColour (juce::Colour (0xfff0f0f0));
    g.fillRect (area);
    g.setColour (juce::Colour (0xff1f1f1f));
    // One pixel wider than the key, so the right border falls on the next key's left border and
    // they share a single line. A key 16 wide at x 0 has its right line at 16, where its neighbour
    // starts.
    g.drawRect (area.withWidth (area.getWidth() + 1.0f), 1.0f);
    auto text = juce::Colour (0xff1f1f1f);
    if (isDown)
    {
        text = juce::Colour (0x801f1f1f);
        g.setColour (text);
        g.fillRect (area.getX() + 1, area.getY() + 1, juce::jmax (0.0f, area.getWidth() - 1), juce::jmax (0.0f, area.getHeight() - 2));
    }
    const auto label = keyLabel (note);
    if (label.isNotEmpty())
    {
        g.setColour (text);
        g.setFont (juce::Font ("Grotesk Text 65", 10.0f, juce::Font::plain).withPointHeight (10.0f));
        g.drawText (label,
                    juce::Rectangle<float> (area.getX() + 1, area.getY(), juce::jmax (0.0f, area.getWidth() - 1),
                                            juce::jmax (0.0f, area.getHeight() - 2)),
                    juce::Justification::centredBottom, false);
    }
}

void ZandorixMidiKeyboardComponent::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool, juce::Colour)
{
    g.setColour (juce::Colour (0xff1e1e1e));
    g.fillRect (area);
    g.setColour (juce::Colour (0xff2b2b2b));
    // The lighter face stops 7 pixels above the bottom, leaving a dark front edge: on a key 60
    // high it runs from 1 to 53.
    g.fillRect (area.getX(), area.getY() + 1, area.getWidth(), juce::jmax (0.0f, area.getHeight() - 8));
    g.setColour (juce::Colour (0xff1e1e1e));
    g.drawRect (area.withWidth (area.getWidth() + 1.0f), 1.0f);
    if (isDown)
    {
        g.setColour (juce::Colour (0x80f0f0f0));
        g.fillRect (area.getX() + 1, area.getY() + 1, juce::jmax (0.0f, area.getWidth() - 2), juce::jmax (0.0f, area.getHeight() - 2));
    }
}
