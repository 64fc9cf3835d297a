#pragma once

#include "gui_korrim/ModulationPopupMenu.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/graphs/EnvelopeGraphs.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korrim
{
class KorrimAudioProcessor;
class Sound;

/** A stage value with one special setting ("Auto Gate" hold 0, "Infinite" decay 127): the value shown,
    the value remembered while the special one is on, and the special value. */
struct SpecialStageSetting
{
    int current = 0;
    int remembered = 0;
    int special = 0;

    bool isSpecial() const noexcept { return current == special; }
    /** Turns the special setting on or off; returns the value to write (shifted by 8). */
    int toggle (bool on) noexcept
    {
        if (on != isSpecial())
        {
            if (on)
            {
                remembered = current;
                current = special;
            }
            else
                current = remembered;
        }
        return current * 256;
    }
};

/** "AMP ENVELOPE" of a track: attack, hold ("Auto Gate") and decay ("Infinite") with their graph above;
    overdrive, pan, accent, level and the effect sends below. */
class AmpEnvelopePanel : public zandorix::Panel,
                         public BaseKnob::Listener,
                         public juce::Button::Listener,
                         public juce::Slider::Listener,
                         public MachineDataObject::Listener<int, MachineDataObject>,
                         public SafeChangeListener,
                         public juce::Timer
{
public:
    AmpEnvelopePanel (KorrimAudioProcessor& processor, Sound* sound, int trackIndex);
    ~AmpEnvelopePanel() override;

    void setParameterIds (const juce::Identifier& attack, const juce::Identifier& hold, const juce::Identifier& decay,
                          const juce::Identifier& overdrive, const juce::Identifier& pan, const juce::Identifier& accent,
                          const juce::Identifier& level, const juce::Identifier& reverbSend, const juce::Identifier& delaySend);

    /** The parameter a right click at a point of the page opens the menu for; empty for none. */
    juce::Identifier findRightClickTarget (juce::Point<int> positionInPage);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void knobValueChanged (BaseKnob&, double value) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;

    SmallLabel attackLabel { "Attack" }, holdLabel { "Hold" }, decayLabel { "Decay" }, overdriveLabel { "Overdrive" }, panLabel { "Pan" },
        accentLabel { "Accent" }, delayLabel { "Delay" }, reverbLabel { "Reverb" }, levelLabel { "Level" };
    SmallLabel title { "Amp Envelope" };
    AmpEnvelopeGraph envelopeGraph;
    TextBoxSlider attackBox, holdBox, decayBox;
    ModulationSlider attackBar, holdBar, decayBar;
    SmallLabel infiniteLabel { "Infinite" }, autoGateLabel { "Auto Gate" };
    LabeledOnOffButton infiniteToggle { {} }, autoGateToggle { {} };
    OverdriveSlider overdrive;
    DuodirectionalKnob pan { "Pan" };
    UnidirectionalKnob accent { "Accent" };
    UnidirectionalKnob level { "Level" };
    CircleSlider delaySend;
    CubeSlider reverbSend;
    juce::Identifier attackId, holdId, decayId, overdriveId, panId, accentId, levelId, delaySendId, reverbSendId;

    SpecialStageSetting holdSetting { 0, 1, 0 };
    SpecialStageSetting decaySetting { 0, 126, 127 };

private:
    void setUpSlider (TextBoxSlider& box, const juce::String& tooltip, double minimum, double maximum);
    void setUpKnob (BaseKnob& knob, const juce::String& tooltip, double minimum, double maximum);
    void showSpecial (SpecialStageSetting& setting, TextBoxSlider& box, ModulationSlider& bar, LabeledOnOffButton& toggle, int d);
    static void showDrawn (DrawnRotarySlider& slider, int d);

    KorrimAudioProcessor& processor;
    ModulationPopupMenu menu;
    MachineDataObject* const trackObject;
};
} // namespace Korrim
