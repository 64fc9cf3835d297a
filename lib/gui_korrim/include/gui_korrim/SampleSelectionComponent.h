#pragma once
// A track's "ASSIGN" page: the project's sample slots beside the instrument's sample storage, the
// selected slot tied to the track's sample slot value both ways.

#include "gui_shared/tables/SampleTable.h"
#include "gui_shared/tables/VaultbayTable.h"
#include "machine_data/MachineDataListener.h"

namespace Korrim
{
class KorrimAudioProcessor;
class Sound;

class SampleSelectionComponent : public juce::Component,
                                 public MachineDataObject::Listener<int, MachineDataObject>,
                                 public SafeChangeListener,
                                 public juce::DragAndDropContainer
{
public:
    SampleSelectionComponent (KorrimAudioProcessor& processor, Sound& sound, const juce::Identifier& slotId);
    ~SampleSelectionComponent() override;

    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sourceUpdated (SafeChangeBroadcaster& source) override;

    SampleTable slotTable;
    VaultbayTable storageTable;
    const juce::Identifier slotId;
};
} // namespace Korrim
