#pragma once
// The header strip of a track's sound page (the sound's name, chromatic playback, reload, clear, save
// and load) and the save panel it opens in a call-out box. Message thread only.

#include "gui_machine/ActionButton.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/SoundSaving.h"
#include "gui_shared/SoundTags.h"
#include "gui_shared/TagPanel.h"
#include "korrim_model/Settings.h"
#include "korrim_model/Sound.h"
#include "korrim_model/SoundStore.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/Notification.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace SoundSaving
{
/** The drum machine's load menu for a track: its 16 banks, its machine table. */
juce::PopupMenu buildLoadMenu (const std::vector<SoundLibrary::Entry>& entries, int track);
} // namespace SoundSaving

namespace Korrim
{
class KorrimAudioProcessor;

class SoundNamePanel : public zandorix::Panel,
                       public MachineDataObject::Listener<juce::String, Sound>,
                       public MachineDataObject::Listener<int, Sound>,
                       public juce::Label::Listener,
                       public juce::Button::Listener
{
public:
    using NameListener = MachineDataObject::Listener<juce::String, Sound>;
    using FlagListener = MachineDataObject::Listener<int, Sound>;

    SoundNamePanel (KorrimAudioProcessor& processor, int trackIndex);
    ~SoundNamePanel() override;

    void setParameterIds (const juce::Identifier& name, const juce::Identifier& sampleFlag, const juce::Identifier& synthFlag);

    void onDataChanged (Sound*, const juce::Identifier& id, juce::String value) override;
    void onDataChanged (Sound*, const juce::Identifier& id, int value) override;
    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;
    void resized() override;

    LabelNameEditor nameEditor;
    SmallLabel chromaticLabel { "CHROMATIC PLAYBACK" };
    ActionButton reload { "Reload", "Reload the sound to the saved (kit) state." };
    ActionButton clear { "Clear", "Clear / reset the sound to default settings." };
    ActionButton save { "Save...", "Save the sound to the first available position in the Vaultbay Sound Library." };
    ActionButton load { "Load...", "Load sound." };
    SmallLabel presetLabel { "PRESET" };
    LabeledOnOffButton sample { "Sample" }, synth { "Synth" };
    Sound* const sound;
    KorrimAudioProcessor& processor;
    const int trackIndex;
    juce::Identifier nameId, sampleFlagId, synthFlagId;

private:
    void showLoadMenu();
    void showSavePanel();
};

/** The shared save panel on the drum machine's track sound. */
class TagPanel : public ::TagPanel
{
public:
    TagPanel (KorrimAudioProcessor& processor, int trackIndex);
};
} // namespace Korrim
