#pragma once
// The kit tab's VOICE ALLOCATION page: the active edit track, the voices locked to it, its unison and
// layers, the kit's voice stealing, and which of the eight voices sound right now.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "faltrum_model/Kit.h"
#include "faltrum_model/Settings.h"
#include "gui_faltrum/LayerCombo.h"
#include "gui_faltrum/ModulationPopupMenu.h"
#include "gui_machine/ActionButton.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/MenuSeamComboBox.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

namespace Faltrum
{
class FaltrumAudioProcessor;

class VoiceAllocationPanel : public zandorix::Panel,
                             public MachineDataObject::Listener<int, Kit>,
                             public MachineDataObject::Listener<int, Settings>,
                             public BaseKnob::Listener,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener,
                             public juce::Timer
{
public:
    static constexpr int numVoices = 8;

    /** Eight squares, voice 0 at the left: filled while the voice sounds, outlined otherwise. */
    class ActiveVoiceViewer : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        static constexpr juce::uint32 backgroundColour = 0xff1e1e1e;

        ActiveVoiceViewer();

        /** Takes the voice mask (bit v: voice v); repaints only when it changed. */
        bool setVoices (std::uint8_t mask);
        std::uint8_t getVoices() const noexcept { return voices; }

        /** The square of voice 0..7 for a viewer of that width, as painted. */
        static juce::Rectangle<int> squareBounds (int voice, int width, bool active);

        void paint (juce::Graphics&) override;

    private:
        std::uint8_t voices = 0;
    };

    explicit VoiceAllocationPanel (FaltrumAudioProcessor& processor);
    ~VoiceAllocationPanel() override;

    void setParameterIds();

    /** Makes track 0..3 the page's track and shows its values; anything else is ignored. */
    void setActiveTrack (int track);
    int getActiveTrack() const noexcept { return activeTrack; }

    /** The numbers the locked voices box offers beyond "Dynamic" for the active track. */
    int lockableVoices() const;

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void onDataChanged (Kit*, const juce::Identifier&, int) override;
    void onDataChanged (Settings*, const juce::Identifier&, int) override;
    void knobValueChanged (BaseKnob&, double) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void timerCallback() override;

    Kit* kit;
    Settings* settings;
    ModulationPopupMenu menu;
    FaltrumAudioProcessor* processor;
    SmallLabel spreadLabel { "Unison Spread" }, lockedLabel { "Locked Voices" }, unisonLabel { "Unison" }, layerLabel { "Layer" };
    int activeTrack = 0;
    UnidirectionalKnob spread { {} };
    MenuSeamComboBox lockedVoices, unison;
    LayerCombo layer;
    std::vector<std::unique_ptr<ActionButton>> trackButtons;
    std::vector<std::unique_ptr<ActionButton>> stealButtons;
    ActiveVoiceViewer voiceViewer;
    juce::Identifier activeEditTrackId, voiceStealId;
    LabeledOnOffButton reuse { "Reuse Voice" };

private:
    int lockedVoicesOf (int track) const;
    void rebuildTrackButtonTexts();
    void rebuildLockedVoicesChoices();
    void writeKit (const juce::Identifier& id, int value);
};

} // namespace Faltrum
