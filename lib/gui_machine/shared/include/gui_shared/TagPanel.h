#pragma once
// The save panel of a track's sound: the sound's tags and the saves into the first free pool slot or
// library position, on any instrument through a small seam. Message thread only.

#include "gui_machine/ActionButton.h"
#include "gui_machine/Panel.h"
#include "gui_shared/SoundSaving.h"
#include "gui_shared/SoundTags.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <functional>
#include <memory>

class NotificationManager;

class TagPanel : public zandorix::Panel,
                 public MachineDataObject::Listener<int, MachineDataObject>,
                 public SafeChangeListener,
                 public SafeChangeBroadcaster,
                 public juce::Button::Listener
{
public:
    using TagListener = MachineDataObject::Listener<int, MachineDataObject>;

    /** What the panel needs of an instrument. The getters give null once the processor has gone. */
    struct Device
    {
        MachineDataUpdateTimer::Provider* timers = nullptr;
        MachineDataObject* sound = nullptr;
        /** The track the save stores (the sound's own track). */
        int track = 0;
        MachineDataObject* settings = nullptr;
        std::function<SoundPool*()> pool;
        std::function<SoundLibrary*()> library;
        std::function<NotificationManager*()> notifications;
        juce::Identifier tagsId { "Sound_Tags" };
        juce::Identifier editTrackId { "Settings_ActiveEditTrack" };
        /** The tag names of the model. */
        juce::StringArray tagNames = ::tagNames;
    };

    TagPanel (Device device, int trackIndex);
    ~TagPanel() override;

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void buttonClicked (juce::Button*) override;
    void resized() override;

    /** The names of the tags shown now. */
    juce::StringArray getTagNames() const;

    const int trackIndex;
    TagButtons tags;
    ActionButton libraryButton { "Save to empty sound LIBRARY position" };
    ActionButton poolButton { "Save to empty sound POOL slot" };
    int activeEditTrack = 0;

private:
    class EditTrackListener;
    void saveTo (bool toPool);
    /** A switch of the instrument's edit track closes the call-out box the panel sits in. */
    void editTrackChanged (int value);

    Device device;
    std::unique_ptr<EditTrackListener> editTrackListener;
    /** Saves asked for before their listing was read: done once the listing arrives. */
    std::shared_ptr<SoundSaving::PendingSave> poolWait, libraryWait;
};
