#pragma once
// The "SOUND SETTINGS" page of a track tab: the sound's name, its tags, and saving, loading from the
// library and clearing the track's sound. Message thread only.

#include "gui_machine/ActionButton.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/TagPanel.h"
#include "machine_data/MachineDataListener.h"
#include "machine_data/SoundLibrary.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace Brenvik
{
class BrenvikAudioProcessor;
class Sound;

/** The shared save panel on a track's sound of the sampler. */
TagPanel::Device tagPanelDevice (BrenvikAudioProcessor& processor, int track);

/** The load menu of the library's entries (entry i at position i): banks "A" .. "H" of 256
    positions, each in eight groups of 32 ("1 - 32" ...); item id = position + 1. A bank stays empty
    until its listing has been read (bankRead) and the entries cover it whole. */
juce::PopupMenu buildLibraryLoadMenu (const std::vector<SoundLibrary::Entry>& entries, const std::function<bool (int bank)>& bankRead);

class SoundNamePanel : public zandorix::Panel,
                       public MachineDataObject::Listener<juce::String, Sound>,
                       public juce::Label::Listener,
                       public juce::Button::Listener,
                       public SafeChangeListener
{
public:
    using NameListener = MachineDataObject::Listener<juce::String, Sound>;

    SoundNamePanel (BrenvikAudioProcessor& processor, int track);
    ~SoundNamePanel() override;

    void setParameterIds (const juce::Identifier& name);

    void onDataChanged (Sound*, const juce::Identifier& id, juce::String text) override;
    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void resized() override;

    /** The "Load..." menu, run through the menu seam; the chosen position is loaded into the track. */
    void showLoadMenu();
    /** The tag panel in a call-out box pointing at "Save..."; the box's modal callback. */
    juce::ModalComponentManager::Callback* showSavePanel();

    BrenvikAudioProcessor& processor;
    const int trackIndex;
    Sound& sound;
    TagPanel tagModel;
    SmallLabel tagText { "No tags." };
    LabelNameEditor nameEditor;
    ActionButton loadButton { "Load...", "Load sound from list." };
    ActionButton clearButton { "Clear", "Clear / reset the sound to default settings." };
    ActionButton saveButton { "Save...", "Save the sound to the first available position in the Vaultbay Sound Library." };
    juce::Identifier nameId;
};
} // namespace Brenvik
