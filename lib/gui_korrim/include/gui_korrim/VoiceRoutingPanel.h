#pragma once

#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace Korrim
{
class KorrimAudioProcessor;

/** Which tracks reach the main output and the effects track: two 12-bit mute masks shown as two grids of
    toggles. The kit variant has a "Use global routing" switch (a main mask below zero); the global
    variant shows the instrument's own routing. */
class VoiceRoutingPanel : public zandorix::Panel, public juce::Button::Listener, public MachineDataObject::Listener<int, MachineDataObject>
{
public:
    static constexpr const char* displayOnlyTooltip =
        "Shows the instrument's global routing. Change it on the instrument; the editor cannot send it.";

    class VoiceRoutingButton : public juce::Button
    {
    public:
        VoiceRoutingButton (const juce::String& text, const juce::String& grid);
        void paintButton (juce::Graphics&, bool, bool) override;
    };

    VoiceRoutingPanel (KorrimAudioProcessor& processor, MachineDataObject& object);
    ~VoiceRoutingPanel() override;

    void setParameterIds (const juce::Identifier& mainMask, const juce::Identifier& fxMask);

    /** The global settings host's adjustments: no switch, the grids stacked, and -1 taken as a plain
        mask. With `editable` false the grids are disabled and say so in their tooltips. */
    void makeGlobalVariant (bool editable);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;

    bool hideUseGlobalButton = false;
    bool verticalLayout = false;

    LabeledOnOffButton useGlobal { "Use global routing" };
    std::array<std::unique_ptr<VoiceRoutingButton>, 12> mainButtons, fxButtons;
    SmallLabel fxLabel { "FX Mute Mask" }, mainLabel { "Main Mute Mask" };
    int fxMuteMask = 0;
    int mainMuteMask = 0;

private:
    void updateButtons();
    int maskOf (const std::array<std::unique_ptr<VoiceRoutingButton>, 12>& grid) const;
    void layoutGrid (const std::array<std::unique_ptr<VoiceRoutingButton>, 12>& grid, juce::Rectangle<int> column,
                     juce::Rectangle<int> strip);

    juce::Identifier mainMaskId, fxMaskId;
    bool globalVariant = false;
    bool writable = true;
};
} // namespace Korrim
