#pragma once
// The PRESET SOUND SETTINGS tab of an FM track: the sound's name, Save... (the tag panel in a
// call-out), Load... from the Vaultbay library, Clear, and the three settings pages behind their
// tab buttons. Message thread only.

#include "gui_faltrum/SoundSettingsPages.h"
#include "gui_machine/ActionButton.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/SoundSaving.h"
#include "gui_shared/SoundTags.h"
#include "machine_data/MachineDataListener.h"
#include "machine_data/SoundLibrary.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class SynthAudioProcessor;

namespace Faltrum
{
class FaltrumAudioProcessor;

class SoundNamePanel : public zandorix::Panel,
                       public MachineDataObject::Listener<juce::String, MachineDataObject>,
                       public juce::Label::Listener,
                       public juce::Button::Listener
{
public:
    SoundNamePanel (FaltrumAudioProcessor& processor, int track);
    ~SoundNamePanel() override;

    /** Starts showing and editing the sound's name (Sound_Name). */
    void setParameterIds();

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, juce::String text) override;
    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;
    void resized() override;

    /** The load menu of a library listing: banks "A" to "H", groups of 32, items "n - NAME". */
    static juce::PopupMenu buildLoadMenu (const std::vector<SoundLibrary::Entry>& listing);
    /** The options the load menu is shown with. */
    juce::PopupMenu::Options loadMenuOptions();
    /** Shows the load menu (through the menu seam) and loads the chosen sound into the track. */
    void showLoadMenu();
    /** Opens the tag panel in a call-out pointing at the Save button; the callback that owns it. */
    juce::ModalComponentManager::Callback* showSavePanel();

    std::unique_ptr<LabelNameEditor> nameLabel;
    std::unique_ptr<ActionButton> loadButton, clearButton, saveButton;
    ColorfulActionButton portamentoTab { "Portamento" }, scalingTab { "Scaling" }, otherTab { "Other" };
    PortamentoSettingsComponent portamentoPage;
    OtherSoundSettingsComponent otherPage;
    ScalingSoundSettingsComponent scalingPage;
    MachineDataObject* const sound;
    FaltrumAudioProcessor* const processor;
    const int trackIndex;
    juce::Identifier nameId;

private:
    void showPage (juce::Component& page);
};

class TagPanel : public zandorix::Panel,
                 public MachineDataObject::Listener<int, MachineDataObject>,
                 public SafeChangeListener,
                 public SafeChangeBroadcaster,
                 public juce::Button::Listener
{
public:
    TagPanel (FaltrumAudioProcessor& processor, int track);
    ~TagPanel() override;

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    juce::WeakReference<SynthAudioProcessor> processor;
    const int trackIndex;
    TagButtons tags;
    ActionButton libraryButton { "Save to empty sound LIBRARY position" };
    ActionButton poolButton { "Save to empty sound POOL slot" };

private:
    FaltrumAudioProcessor* getProcessor() const;
    void saveTo (bool toPool);

    /** Saves asked for before their listing was read: each is done once the listing arrives. */
    std::vector<std::shared_ptr<SoundSaving::PendingSave>> waits;
};
} // namespace Faltrum
