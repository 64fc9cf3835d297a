#pragma once
// The save panel of a track sound: its 32 tags and the two saves into the first free place of the
// project's sound pool or of the Vaultbay library. Message thread only.

#include "gui_machine/ActionButton.h"
#include "gui_machine/Panel.h"
#include "gui_shared/SoundSaving.h"
#include "gui_shared/SoundTags.h"
#include "machine_data/MachineDataListener.h"
#include "vessik_model/Settings.h"
#include "vessik_model/Sound.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <memory>
#include <vector>

namespace Vessik
{
class VessikAudioProcessor;

class TagPanel : public zandorix::Panel,
                 public MachineDataObject::Listener<int, Sound>,
                 public MachineDataObject::Listener<int, Settings>,
                 public SafeChangeListener,
                 public SafeChangeBroadcaster,
                 public juce::Button::Listener
{
public:
    using TagListener = MachineDataObject::Listener<int, Sound>;
    using EditTrackListener = MachineDataObject::Listener<int, Settings>;

    /** The panel of a sound track (0..3; another number takes the nearest track). */
    TagPanel (VessikAudioProcessor& processor, int track);
    ~TagPanel() override;

    /** Sound_Tags: the buttons show it and the panel broadcasts a change. */
    void onDataChanged (Sound*, const juce::Identifier& id, int value) override;
    /** Another active edit track closes the call-out box the panel sits in. */
    void onDataChanged (Settings*, const juce::Identifier& id, int value) override;
    /** A tag clicked (the mask is written unshifted), or a listing arrived for a waiting save. */
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    uint32_t getTagMask() const { return tags.tagMask; }

    juce::WeakReference<VessikAudioProcessor> processor;
    const int trackIndex;
    /** The active edit track when the panel was made. */
    int activeEditTrack = 0;
    TagButtons tags;
    ActionButton poolButton { "Save to empty sound POOL slot" };
    ActionButton libraryButton { "Save to empty sound LIBRARY position" };

private:
    void saveTo (bool toPool);

    /** Saves asked for before their listing was read, in the order asked: each goes out once it is. */
    std::vector<std::shared_ptr<SoundSaving::PendingSave>> waits;
};
} // namespace Vessik
