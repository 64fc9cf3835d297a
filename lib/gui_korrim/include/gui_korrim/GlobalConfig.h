#pragma once
// The machine-wide settings on one page: global slot, MIDI sync, ports and channels, voice routing,
// click track and sequencer options.

#include "gui_machine/StaticPanel.h"
#include "gui_shared/MainTabComponent.h"

class GlobalSlotPanel;

namespace Korrim
{
class KorrimAudioProcessor;
class MidiSyncPanel;
class MidiPortConfigPanel;
class MidiChannelsPanel;
class VoiceRoutingPanel;
class ClickPanel;
class SequencerConfigPanel;

class GlobalConfig : public MainTabComponent
{
public:
    explicit GlobalConfig (KorrimAudioProcessor& processor);
    ~GlobalConfig() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    Zandorix::StaticPanel globalSlotPanel, midiSyncPanel, midiPortConfigPanel, midiChannelsPanel, voiceRoutingPanel, clickPanel,
        sequencerConfigPanel;

    // The pages, owned by their panels.
    GlobalSlotPanel* globalSlot = nullptr;
    MidiSyncPanel* midiSync = nullptr;
    MidiPortConfigPanel* midiPorts = nullptr;
    MidiChannelsPanel* midiChannels = nullptr;
    VoiceRoutingPanel* voiceRouting = nullptr;
    ClickPanel* click = nullptr;
    SequencerConfigPanel* sequencer = nullptr;
};
} // namespace Korrim
