#pragma once

#include "gui_machine/HouseButtons.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korrim
{
class KorrimAudioProcessor;
class Sound;

/** "CONFIGURATION" of a track: the "Velocity to volume" switch. The value is raw: 1 is on, anything
    else off; the page writes 1 or 0. */
class MixerConfigPanel : public zandorix::Panel, public MachineDataObject::Listener<int, MachineDataObject>, public juce::Button::Listener
{
public:
    MixerConfigPanel (KorrimAudioProcessor& processor, Sound* sound);
    ~MixerConfigPanel() override;

    /** Binds the switch; the next poll shows the value. */
    void setParameterIds (const juce::Identifier& id);

    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void buttonClicked (juce::Button*) override;

    LabeledOnOffButton velocityToVolume { "Velocity to volume" };
    juce::Identifier parameterId;
};
} // namespace Korrim
