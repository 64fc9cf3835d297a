/*
 * Offers one toggle that decides whether velocity affects a Sound's volume. Data changes set the
 * toggle silently, and a click writes 1 or 0 back through setValue(). Until setParameterIds()
 * supplies an identifier, both directions do nothing.
 */
#include "gui_korrim/MixerConfigPanel.h"

#include "korrim_model/Sound.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
MixerConfigPanel::MixerConfigPanel (KorrimAudioProcessor& processor, Sound* sound)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, sound, {})
{
    addAndMakeVisible (velocityToVolume);
    velocityToVolume.addListener (this);
    velocityToVolume.setTooltip ("On - the volume will correspond linearly to velocity.\n"
                                 "Off - velocity will not affect the volume of the Sound.");
    // Passing true also delivers mouse events from child components, so the panel sees those over
    // the toggle.
    addMouseListener (this, true);
}

MixerConfigPanel::~MixerConfigPanel()
{
    velocityToVolume.removeListener (this);
    removeMouseListener (this);
}

void MixerConfigPanel::setParameterIds (const juce::Identifier& id)
{
    parameterId = id;
    addIds ({ id });
}

void MixerConfigPanel::resized() { velocityToVolume.setBounds (12, 20, juce::jmax (getWidth() - 24, 0), juce::jmax (getHeight() - 40, 0)); }

void MixerConfigPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    // Only exactly 1 counts as on. Skipping the notification keeps a data update from coming back
    // as a click.
    if (!parameterId.isNull() && id == parameterId)
        velocityToVolume.setToggleState (value == 1, juce::dontSendNotification);
}

void MixerConfigPanel::buttonClicked (juce::Button* b)
{
    if (b == &velocityToVolume && !parameterId.isNull())
        setValue (parameterId, velocityToVolume.getToggleState() ? 1 : 0);
}
} // namespace Korrim
