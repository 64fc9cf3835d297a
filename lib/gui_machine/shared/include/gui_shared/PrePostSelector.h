#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "machine_data/MachineDataListener.h"
#include "machine_data/MachineDataUpdateTimer.h"

/** "PRE" / "POST" choice of an effect's place before or after distortion and compression, bound to
    one on/off parameter of a data object (0 before, 256 after) and writing it on every click. */
class PrePostSelector : public juce::Component,
                        public MachineDataObject::Listener<int, MachineDataObject>,
                        public juce::Button::Listener,
                        public juce::SettableTooltipClient,
                        public HasHue
{
public:
    PrePostSelector (MachineDataUpdateTimer::Provider* provider, MachineDataObject* dataObject, const juce::String& titleText);
    ~PrePostSelector() override;

    /** Binds the selector to a parameter and shows its current value. */
    void setParameter (const juce::Identifier& id);

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void setHue (int newHue) override;

    SmallLabel title;
    ColorfulActionButton pre { "PRE", "Apply effect before distortion and compression." };
    ColorfulActionButton post { "POST", "Apply effect after distortion and compression." };

private:
    juce::Identifier parameterId;
};
