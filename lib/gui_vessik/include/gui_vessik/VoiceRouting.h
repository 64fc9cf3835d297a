#pragma once

#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_vessik/PolyConfig.h"
#include "machine_data/MachineDataListener.h"

#include <array>
#include <memory>

namespace Vessik
{
class Kit;
class VessikAudioProcessor;

/** Which voices the kit sends to the main outputs and to the effects track, or that it follows the
    global setting (main mask -1). A set mask bit keeps the voice off that bus. */
class VoiceRouting : public zandorix::Panel, public juce::Button::Listener, public MachineDataObject::Listener<int, Kit>
{
public:
    /** Drawn and behaving as the poly page's buttons. */
    class VoiceButton : public PolyConfig::PolyButton
    {
    public:
        using PolyButton::PolyButton;
    };

    explicit VoiceRouting (VessikAudioProcessor& processor);
    ~VoiceRouting() override;

    /** Shows both masks as read from the kit now. */
    void updateButtons();
    void setRoutingButtonsVisible (bool visible);

    void onDataChanged (Kit*, const juce::Identifier& id, int value) override;
    void buttonClicked (juce::Button*) override;
    void resized() override;

    LabeledOnOffButton globalToggle { "Use Global Voice Routing Setting" };
    std::array<std::unique_ptr<VoiceButton>, 4> mainButtons, fxButtons;
    SmallLabel mainLabel { "Voices Routed To Main Bus" };
    SmallLabel fxLabel { "Voices Routed To FX Bus" };

private:
    int currentValue (const juce::Identifier& id) const;

    Kit& kit;
};
} // namespace Vessik
