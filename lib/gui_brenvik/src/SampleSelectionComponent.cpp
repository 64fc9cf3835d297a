#include "gui_brenvik/SampleSelectionComponent.h"

#include "brenvik_model/Kit.h"
#include "brenvik_model/Sound.h"
#include "brenvik_storage/BrenvikParameterIds.h"
#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"

namespace Brenvik
{
namespace
{
int nonNegative (int v) { return juce::jmax (0, v); }
} // namespace

SampleSelectionComponent::SampleSelectionComponent (BrenvikAudioProcessor& p)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &p.getBrenvikInterface().getSettings(), {}),
      processor (p),
      slotTable (p.getBrenvikInterface().getSampleFileSystem(), p.getBrenvikInterface().getSettings(), 0),
      storageTable (p.getBrenvikInterface().getSampleFileSystem(), 0)
{
    addAndMakeVisible (slotTable);
    addAndMakeVisible (storageTable);
    addIds ({ Settings_ActiveEditTrack });
    slotTable.addChangeListener (this);
}

SampleSelectionComponent::~SampleSelectionComponent() { slotTable.removeChangeListener (this); }

void SampleSelectionComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    const int w = (W - 2) / 2;
    storageTable.setBounds (2, 30, nonNegative (w - 4), nonNegative (H - 224));
    slotTable.setBounds (w + 4, 30, nonNegative (W - 2 - w - 4), nonNegative (H - 224));
}

void SampleSelectionComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const int w = (W - 2) / 2;
    g.setColour (juce::Colour (headerColour));
    g.fillRect (3, 5, nonNegative (w - 4), 20);
    g.fillRect (w + 3, 5, nonNegative (W - 2 - w - 4), 20);

    g.setColour (juce::Colour (titleColour));
    g.setFont (juce::Font ("Grotesk Text 65", 13.0f, juce::Font::plain));
    g.drawText ("VAULTBAY", 11, 5, nonNegative (w - 16), 20, juce::Justification::centredLeft, true);
    g.drawText ("SAMPLE SLOT LIST", w + 13, 5, nonNegative (W - 2 - w - 18), 20, juce::Justification::centredLeft, true);

    g.drawRect (1, 3, nonNegative (w - 2), nonNegative (H - 196), 1);
    g.drawRect (w + 3, 3, nonNegative (W - 2 - w - 2), nonNegative (H - 196), 1);
}

void SampleSelectionComponent::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (id != Settings_ActiveEditTrack || !juce::isPositiveAndBelow (value, numTracks))
        return;
    currentTrack = value;
    storageTable.setTrack (value);
    slotTable.setTrack (value);
    shownSlotValue.reset();
    showingUnknownSlot = false;
    showTrackSlot();
}

void SampleSelectionComponent::update()
{
    MachineDataObject::Listener<int, MachineDataObject>::update();
    showTrackSlot();
}

Sound& SampleSelectionComponent::trackSound() const
{
    return processor.getBrenvikInterface().getKit().getSound (juce::jlimit (0, numTracks - 1, currentTrack));
}

bool SampleSelectionComponent::readTrackSlot (int& value) const { return trackSound().getValue (Sound_SampleSlot, value); }

void SampleSelectionComponent::showTrackSlot()
{
    // The row follows the slot the track has, also when that changes after the track was chosen:
    // a stale row would swallow a click on it.
    int slotValue = 0;
    if (!readTrackSlot (slotValue))
    {
        // A slot not yet known: the row of an earlier slot goes, once, so that a click on it counts;
        // a row the user picks meanwhile stays.
        if (!showingUnknownSlot)
            slotTable.deselectAllRows();
        showingUnknownSlot = true;
        shownSlotValue.reset();
        return;
    }
    showingUnknownSlot = false;
    if (shownSlotValue == slotValue)
        return;
    shownSlotValue = slotValue;
    const int slot = slotValue >> 8;
    if (!juce::isPositiveAndBelow (slot, SampleTable::numSlots))
    {
        // A slot the list does not have: no row stands for it.
        slotTable.deselectAllRows();
        return;
    }
    // Selecting scrolls the row into view (top when above the view, bottom when below it).
    slotTable.selectRow (slot);
}

void SampleSelectionComponent::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &slotTable)
        return;
    // No selected row is no choice: writing -1 * 256 would unassign the track's sample.
    const int row = slotTable.getSelectedRow (0);
    if (row < 0)
        return;
    // The row of the slot the track has already: nothing to assign (the page showing it is no edit).
    auto& sound = trackSound();
    int current = 0;
    if (sound.getValue (Sound_SampleSlot, current) && current == row << 8)
        return;
    sound.setValueFromGui2 (Sound_SampleSlot, row << 8);
}
} // namespace Brenvik
