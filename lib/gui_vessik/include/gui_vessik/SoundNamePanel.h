#pragma once
// The sound header of a track: the sound's name, Load ..., Save .. (the tag panel in a call-out),
// Reload, Clear and the sound's tags as text. Message thread only.

#include "gui_machine/ActionButton.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_vessik/TagPanel.h"
#include "machine_data/MachineDataListener.h"
#include "machine_data/SoundLibrary.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Vessik
{
class Sound;
class VessikAudioProcessor;

class SoundNamePanel : public zandorix::Panel,
                       public MachineDataObject::Listener<juce::String, MachineDataObject>,
                       public juce::Label::Listener,
                       public juce::Button::Listener,
                       public SafeChangeListener
{
public:
    /** Opens the list of named library sounds over the name editor; loads the chosen one. */
    class ShowSoundsButton : public juce::Button
    {
    public:
        ShowSoundsButton (VessikAudioProcessor& processor, int track, juce::Label& nameEditor);

        void clicked() override;
        void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

        VessikAudioProcessor& processor;
        const int trackIndex;
        juce::Label& nameEditor;
    };

    SoundNamePanel (VessikAudioProcessor& processor, Sound* sound);
    ~SoundNamePanel() override;

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, juce::String text) override;
    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;
    /** Its own tag panel changed: the tags text follows. */
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void resized() override;

    /** The library menu: banks "A" to "P", groups of 32, every position ("n - Empty" when nameless). */
    static juce::PopupMenu buildLoadMenu (const std::vector<SoundLibrary::Entry>& listing);
    /** The same of the named positions only; banks and groups without any are left out. */
    static juce::PopupMenu buildNamedSoundsMenu (const std::vector<SoundLibrary::Entry>& listing);
    /** Shows a library menu at `target` (through the menu seam) with `button` on while it is open, and
        loads the chosen position into the track. */
    static void runLibraryMenu (VessikAudioProcessor& processor, int track, juce::PopupMenu& menu, juce::Component& target,
                                juce::Button& button);

    /** Opens a new tag panel in a call-out box pointing at "Save ..": over the enclosing main content,
        or over the page's top-level component where none encloses it. */
    juce::ModalComponentManager::Callback* showSavePanel();

    VessikAudioProcessor& processor;
    Sound* const sound;
    const int trackIndex;
    TagPanel tagPanel;
    LabelNameEditor nameEditor;
    ActionButton loadButton { "Load ...", "Load sound from list." };
    ActionButton saveButton { "Save ..", "Save the sound to the first available position in the Vaultbay Sound Library." };
    ActionButton reloadButton { "Reload", "Reload the sound to the saved (kit) state." };
    ActionButton clearButton { "Clear", "Clear / reset the sound to default settings." };
    SmallLabel tagsLabel;
    ShowSoundsButton showSoundsButton;

private:
    /** Reload (64) or Clear (66): a header-only command on the track's sound. */
    void sendSoundCommand (uint8_t command);
};
} // namespace Vessik
