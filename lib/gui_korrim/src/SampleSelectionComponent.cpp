/*
 * Offers two tables side by side for picking a track's sample, the slot table on the left and the
 * storage table on the right. A new selection in the slot table is written to the sound parameter
 * named by slotId, and a change of that parameter moves the selection. Only the slot table is
 * listened to, so selecting in the storage table writes nothing here.
 */
#include "gui_korrim/SampleSelectionComponent.h"

#include "gui_korrim/SampleComboBox.h"
#include "korrim_model/KorrimInterface.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
SampleSelectionComponent::SampleSelectionComponent (KorrimAudioProcessor& processor, Sound& sound, const juce::Identifier& id)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, &sound, {}),
      slotTable (processor.getKorrimInterface().getSampleFileSystem(), processor.getKorrimInterface().getSettings(), sound.getTrack()),
      storageTable (processor.getKorrimInterface().getSampleFileSystem(), sound.getTrack()),
      slotId (id)
{
    addAndMakeVisible (slotTable);
    addAndMakeVisible (storageTable);
    addIds ({ slotId });
    slotTable.addChangeListener (this);
}

SampleSelectionComponent::~SampleSelectionComponent() { slotTable.removeChangeListener (this); }

void SampleSelectionComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // One pixel is kept free on each side. At w = 200, n is 198 and k is 100, so slots cover x 1
    // to 98 and storage covers 99 to 198.
    const int n = juce::jmax (0, w - 2);
    const int k = juce::jmin (n, juce::roundToInt (w / 2.0));
    const int rowsHeight = juce::jmax (0, h - 2);
    storageTable.setBounds (n - k + 1, 1, k, rowsHeight);
    slotTable.setBounds (1, 1, n - k, rowsHeight);
}

void SampleSelectionComponent::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &slotTable)
        return;
    // An empty selection is no choice: writing -1 * 256 would switch the track's sample off.
    const int row = slotTable.getSelectedRow (0);
    if (row < 0)
        return;
    // The row goes in the high byte: row 5 is stored as 1280, and onDataChanged shifts it back to
    // 5.
    setValue (slotId, row * 256);
}

void SampleSelectionComponent::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (id != slotId)
        return;
    // The low byte is dropped, so 1280 to 1535 all select row 5. A negative value stays negative
    // and clears the selection.
    const int row = value >> 8;
    if (!juce::isPositiveAndBelow (row, SampleTable::numSlots))
    {
        slotTable.deselectAllRows();
        return;
    }
    juce::SparseSet<int> selection;
    selection.addRange ({ row, row + 1 });
    // Selecting silently keeps a parameter change from coming back through sourceUpdated as a new
    // write.
    slotTable.setSelectedRows (selection, juce::dontSendNotification);
    slotTable.scrollToEnsureRowIsOnscreen (row);
}
} // namespace Korrim
