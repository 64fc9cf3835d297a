#pragma once
// The "ASSIGN SAMPLES" tab: the instrument's stored files beside the project's sample slots; it
// follows the track edited on the instrument and assigns the picked slot to that track.

#include "gui_brenvik/SampleComboBox.h"
#include "gui_shared/tables/SampleTable.h"
#include "gui_shared/tables/VaultbayTable.h"
#include "machine_data/MachineDataListener.h"

#include <optional>

namespace Brenvik
{
class BrenvikAudioProcessor;
class Sound;

class SampleSelectionComponent : public juce::Component,
                                 public MachineDataObject::Listener<int, MachineDataObject>,
                                 public juce::DragAndDropContainer,
                                 public SafeChangeListener
{
public:
    explicit SampleSelectionComponent (BrenvikAudioProcessor& processor);
    ~SampleSelectionComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    /** Each poll: the edited track, then the row of the slot that track has. */
    void update() override;
    void sourceUpdated (SafeChangeBroadcaster& source) override;

    int getCurrentTrack() const noexcept { return currentTrack; }

    static constexpr juce::uint32 headerColour = 0xff323232, titleColour = 0xff646464;

    BrenvikAudioProcessor& processor;
    SampleTable slotTable;
    VaultbayTable storageTable;

protected:
    /** The edited track's slot value; false while the instrument has not reported it. */
    virtual bool readTrackSlot (int& value) const;

private:
    Sound& trackSound() const;
    void showTrackSlot();

    int currentTrack = 0;
    /** The track's slot value the selection shows; none when it was not known. */
    std::optional<int> shownSlotValue;
    /** The selection was cleared for a track whose slot is not known yet. */
    bool showingUnknownSlot = false;
};
} // namespace Brenvik
