/*
 * Shows a row of pads labelled with the sample in each track's slot, and ties them to a MIDI
 * keyboard state in both directions. Pressing a pad sends a note to that state, and notes from it
 * light the pads. One bit per pad records what is lit; the note handlers change the bits and ask
 * for an asynchronous update, which then sets the button states. That bit also stops the loop,
 * since a button whose state already agrees with it sends no note.
 */
#include "gui_brenvik/MidiPadsComponent.h"

#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"

#include "brenvik_model/Kit.h"
#include "brenvik_model/Settings.h"

#include <algorithm>

namespace Brenvik
{
PadButton::PadButton (BrenvikAudioProcessor& processor, MachineDataObject& s, const juce::Identifier& id, int index)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, &s, { id }),
      juce::Button ("pad" + juce::String (index)),
      sound (s),
      slotId (id),
      settings (processor.getBrenvikInterface().getSettings())
{
    settings.addChangeListener (this);
    // A pad needs both sources: its slot number comes from the sound, while the name for that slot
    // can change without it.
    settings.sampleNameCache.addChangeListener (this);
}

PadButton::~PadButton()
{
    settings.sampleNameCache.removeChangeListener (this);
    settings.removeChangeListener (this);
}

void PadButton::setText (const juce::String& newText)
{
    auto copy = newText;
    text.swapWith (copy);
}

void PadButton::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (id != slotId)
        return;
    // The slot is in the high byte, so 1280 means slot 5. A slot without a name shows its number.
    const int slot = value >> 8;
    juce::String name;
    setText (settings.getSampleSlotName (slot, name) ? name : juce::String (slot));
    repaint();
}

void PadButton::sourceUpdated (SafeChangeBroadcaster&)
{
    int value = 0;
    // Reads the slot again, since the notification does not say which one changed. A slot without
    // a name keeps the present text.
    if (!sound.getValue (slotId, value))
        return;
    juce::String name;
    if (settings.getSampleSlotName (value >> 8, name) && name != text)
    {
        setText (name);
        repaint();
    }
}

void PadButton::paintButton (juce::Graphics& g, bool mouseOver, bool buttonDown)
{
    // JUCE reports mouseOver for any state other than normal, so a pad pressed by
    // handleAsyncUpdate lights up without the mouse.
    const bool litNow = mouseOver && buttonDown;
    // Inset by one pixel because the 2 pixel outline is drawn centred on this edge.
    const auto area = juce::Rectangle<float> (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f);
    g.setColour (juce::Colour (litNow ? 0x80f0f0f0u : 0x00000000u));
    g.fillRoundedRectangle (area, 4.0f);
    const auto outline = juce::Colour (litNow ? 0xfff0f0f0u : 0xff646464u);
    g.setColour (outline);
    g.drawRoundedRectangle (area, 4.0f, 2.0f);
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::centred, 4, 1.0f);
}

MidiPadsComponent::MidiPadsComponent (BrenvikAudioProcessor& processor, juce::MidiKeyboardState& state) : keyboardState (&state)
{
    auto& kit = processor.getBrenvikInterface().getKit();
    for (int i = 0; i < numPads; ++i)
    {
        pads.push_back (std::make_unique<PadButton> (processor, kit.getSound (i), juce::Identifier ("Sound_SampleSlot"), i));
        addAndMakeVisible (*pads.back());
    }
    for (auto& pad : pads)
    {
        pad->setTriggeredOnMouseDown (true);
        pad->addListener (this);
    }
    keyboardState->addListener (this);
    setOpaque (true);
}

MidiPadsComponent::~MidiPadsComponent()
{
    // Leaves the keyboard state first; a note arriving after the cancel could otherwise queue
    // another update for an object being destroyed.
    keyboardState->removeListener (this);
    cancelPendingUpdate();
    for (auto& pad : pads)
        pad->removeListener (this);
}

void MidiPadsComponent::paint (juce::Graphics& g) { g.fillAll (findColour (0x2000100)); }

void MidiPadsComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    const int s = juce::roundToInt ((float) W / (float) numPads);
    int x = 0, rest = W;
    for (auto& pad : pads)
    {
        // Rounding s up could overrun the width, so the last pads take only what is left. A slot
        // of 91 gives a pad 87 wide, with 3 pixels free before it and 1 after.
        const int slot = std::min (rest, s);
        pad->setBounds (x + 3, 0, std::max (0, slot - 4), std::max (0, H - 4));
        x += slot;
        rest -= slot;
    }
}

void MidiPadsComponent::buttonStateChanged (juce::Button* button)
{
    for (int i = 0; i < numPads; ++i)
    {
        if (pads[(size_t) i].get() != button)
            continue;
        const bool down = button->isDown();
        // The bit is set before noteOn, which calls handleNoteOn on this same object. Pads send
        // their index as the note number on channel 1.
        if (!isLit (i) && down)
        {
            setBit (i);
            keyboardState->noteOn (1, i, padVelocity);
        }
        else if (isLit (i) && !down)
        {
            clearBit (i);
            keyboardState->noteOff (1, i, padVelocity);
        }
        return;
    }
}

bool MidiPadsComponent::anyTrackNoteHeld (int channel) const
{
    for (int k = firstNote; k < endNote; ++k)
        if (keyboardState->isNoteOn (channel, k))
            return true;
    return false;
}

void MidiPadsComponent::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float)
{
    if (channel < 1 || channel > numPads)
        return;
    // Notes outside the track range address a pad by number: note 2 lights pad index 2. Notes
    // inside it light the pad of their channel, so channel 3 also lights index 2.
    if (note < firstNote || note >= endNote)
    {
        if (note < 0 || note >= numPads)
            return;
        setBit (note);
    }
    else if (anyTrackNoteHeld (channel))
    {
        setBit (channel - 1);
    }
    // These callbacks may come from the audio thread, so the buttons are left to handleAsyncUpdate
    // on the message thread.
    triggerAsyncUpdate();
}

void MidiPadsComponent::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float)
{
    if (channel < 1 || channel > numPads)
        return;
    if (note < firstNote || note >= endNote)
    {
        if (note < 0 || note >= numPads)
            return;
        clearBit (note);
        triggerAsyncUpdate();
        return;
    }
    // The pad stays lit until the last track note held on this channel is released.
    if (anyTrackNoteHeld (channel))
        return;
    clearBit (channel - 1);
    triggerAsyncUpdate();
}

void MidiPadsComponent::handleAsyncUpdate()
{
    // setState triggers buttonStateChanged, which finds the bit in agreement and sends nothing.
    for (int i = 0; i < numPads; ++i)
        pads[(size_t) i]->setState (isLit (i) ? juce::Button::buttonDown : juce::Button::buttonNormal);
}
} // namespace Brenvik
