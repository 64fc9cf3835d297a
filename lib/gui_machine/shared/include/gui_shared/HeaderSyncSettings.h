#pragma once

#include "gui_machine/Labels.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SynthAudioProcessor;

/** The header's "Sync" block: how the instrument follows the host's clock (the SyncMode state
    property, item id = mode + 1). Shows nothing in the standalone program. */
class HeaderSyncSettings : public juce::Component, public juce::ComboBox::Listener, public SafeChangeListener
{
public:
    /** Without song position the list ends at "Clock+Transport". */
    explicit HeaderSyncSettings (SynthAudioProcessor& processor, bool offerSongPosition = true);
    ~HeaderSyncSettings() override;

    void comboBoxChanged (juce::ComboBox*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void resized() override;

    SmallLabel label { "Sync" };
    juce::ComboBox modes;

private:
    SynthAudioProcessor& processor;
    int numModes = 4;
};
